import type { Attachment, ModelRecord } from '../../app/api-types';
import { autoModelId, imageModelId } from '../../app/model-ids';
import { commonReasoningLevels } from '../models';
import type { ChatMode, WorkSession } from '../work-seam';

// Leaving the choice to the service sends this profile instead of a model.
export const autoProfile = 'balanced';

export interface ChatOptions {
  model?: string;
  profile?: string;
  attachments?: Attachment[];
  imageGeneration?: true;
  webSearch?: true;
  temporary?: true;
  reasoning: string;
}

export interface ReplyOptions {
  model?: string;
  reasoning: string;
}

export interface Switches {
  imageMode: boolean;
  imageModelAvailable: boolean;
  webMode: boolean;
  temporary: boolean;
}

export function chatModels(models: readonly ModelRecord[]): ModelRecord[] {
  return models.filter((model) => model.spec !== imageModelId);
}

// The levels every model in play offers: all chat models for the automatic choice, else the chosen one.
export function offeredLevels(models: readonly ModelRecord[], choice: string): string[] {
  const inPlay = choice === autoModelId ? chatModels(models) : models.filter((model) => model.spec === choice);
  return commonReasoningLevels(inPlay);
}

export function effectiveReasoning(models: readonly ModelRecord[], choice: string, level: string): string {
  return offeredLevels(models, choice).includes(level) ? level : 'off';
}

export function chatOptions(
  choice: string,
  reasoning: string,
  switches: Switches,
  attachments: readonly Attachment[] = [],
): ChatOptions {
  const options: Partial<ChatOptions> = choice === autoModelId ? { profile: autoProfile } : { model: choice };
  if (attachments.length > 0) options.attachments = [...attachments];
  const image = switches.imageMode && switches.imageModelAvailable;
  if (image) options.imageGeneration = true;
  if (switches.webMode && !image) options.webSearch = true;
  if (switches.temporary) options.temporary = true;
  return { ...options, reasoning };
}

export function replyOptions(choice: string, reasoning: string): ReplyOptions {
  return choice === autoModelId ? { reasoning } : { model: choice, reasoning };
}

// "Verificar na web": the chat options without attachments, always with a web search (and so
// never creating an image instead).
export function verifyOptions(choice: string, reasoning: string, switches: Switches): ChatOptions {
  const { imageGeneration: _image, ...options } = chatOptions(choice, reasoning, switches);
  return { ...options, webSearch: true };
}

export function composerPlaceholder(
  mode: ChatMode,
  work: { session: WorkSession | null; semSite: boolean; connectedCount: number },
): string {
  if (mode === 'help') return 'Escreve a tua pergunta…';
  if (mode === 'chat') return 'Escreve uma mensagem…';
  if (work.session?.pergunta) return 'Responde ao agente…';
  if (work.session?.ativa) return 'Dizer algo ao agente…';
  if (work.semSite || work.connectedCount > 0) return 'Descreve o que queres feito…';
  return 'Descreve o que queres feito, com o site https://…';
}

export function greetingFor(name: string | null | undefined, hour: number | null): string {
  const first = name?.trim().split(/\s+/)[0];
  const opening = hour === null ? 'Olá' : hour < 12 ? 'Bom dia' : hour < 20 ? 'Boa tarde' : 'Boa noite';
  return first ? `${opening}, ${first}` : opening;
}
