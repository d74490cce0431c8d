// Keeps a long conversation within the model's context: old tool results are shortened first,
// then, if still needed, the older part of the conversation becomes a summary the model writes.
import type { AgentMessage, TurnModel } from '../../agent/types';

export interface CompactionBudget {
  maxTokens: number;
}

const threshold = 0.85;
const sparedByPruning = 12;
const prunedAbove = 400;
const prunedKeeps = 160;
export const keptBySummary = 6;
const messagesThatFillTheContext = 200;

export function estimateTokens(system: string, messages: readonly AgentMessage[]): number {
  let characters = system.length;
  for (const message of messages) {
    characters += message.content.length + 16;
    for (const call of message.toolCalls ?? []) characters += call.name.length + JSON.stringify(call.args ?? {}).length + 24;
  }
  return Math.ceil(characters / 4);
}

export function contextPressure(system: string, messages: readonly AgentMessage[], budget: CompactionBudget): number {
  return Math.max(estimateTokens(system, messages) / Math.max(1, budget.maxTokens), messages.length / messagesThatFillTheContext);
}

// Shortens the old tool results in place (the message objects are replaced, not changed).
export function pruneToolResults(messages: AgentMessage[]): void {
  for (let k = 0; k < messages.length - sparedByPruning; k++) {
    const message = messages[k];
    if (message.role !== 'tool' || message.content.length <= prunedAbove) continue;
    const lines = message.content.split('\n').length;
    const shortened = `${message.content.slice(0, prunedKeeps).trimEnd()}\n… [resultado antigo encurtado para poupar contexto: ${lines} linhas, ${message.content.length} caracteres — volta a correr a ferramenta se precisares]`;
    if (shortened.length < message.content.length) messages[k] = { ...message, content: shortened };
  }
}

export const summariserSystem = [
  'Resumes conversas de trabalho entre uma pessoa e o Vebo Code, para que o trabalho continue sem o histórico completo.',
  'Escreve em português europeu, em markdown curto, com estas secções de nível dois (omite as que ficarem vazias):',
  '## Objetivo — o que foi pedido e o que conta como feito.',
  '## Feito até agora — decisões, ficheiros criados ou alterados com os caminhos exatos, e porquê.',
  '## Estado atual — onde o trabalho parou, o que está a meio, erros ou testes a falhar com a mensagem exata onde importa.',
  '## Próximos passos — o que falta, por ordem.',
  '## Detalhes a não perder — nomes de funções, comandos, valores, as preferências da pessoa.',
  'Sê factual e denso, não inventes nada e não chames ferramentas.',
].join('\n');

const cut = (text: string, limit: number, mark: string) => (text.length > limit ? text.slice(0, limit) + mark : text);

function transcript(messages: readonly AgentMessage[]): string {
  const entries: string[] = [];
  for (const message of messages) {
    if (message.role === 'user') entries.push(`PESSOA: ${message.content}`);
    else if (message.role === 'assistant') {
      if (message.content.trim() !== '') entries.push(`AGENTE: ${message.content}`);
      for (const call of message.toolCalls ?? []) entries.push(`AGENTE chamou ${call.name}(${JSON.stringify(call.args ?? {}).slice(0, 400)})`);
    } else {
      entries.push(`RESULTADO${message.isError ? ' (erro)' : ''}: ${cut(message.content, 1500, '\n… [cortado]')}`);
    }
  }
  return entries.join('\n\n');
}

export interface SummaryResult {
  messages: AgentMessage[];
  summary: string;
  replaced: number;
}

export async function summariseHistory(model: TurnModel, messages: readonly AgentMessage[], signal: AbortSignal, keep = keptBySummary): Promise<SummaryResult> {
  const recent = Math.max(0, messages.length - keep);
  let cutAt = messages.length;
  for (let k = recent; k < messages.length; k++) {
    if (messages[k].role !== 'tool') {
      cutAt = k;
      break;
    }
  }
  const old = messages.slice(0, cutAt);
  if (old.length === 0) return { messages: [...messages], summary: '', replaced: 0 };
  let text = '';
  const request = {
    system: summariserSystem,
    messages: [{ role: 'user' as const, content: `Resume esta conversa para a continuar mais tarde.\n\n<conversa>\n${transcript(old)}\n</conversa>` }],
    tools: [],
    signal,
  };
  for await (const event of model.turn(request)) if (event.type === 'text') text += event.text;
  const summary = text.trim();
  if (summary === '') throw new Error('O modelo não devolveu nenhum resumo.');
  const note = `Resumo da conversa até aqui (o histórico anterior foi compactado):\n\n${summary}`;
  const kept = messages.slice(cutAt);
  const first = kept[0];
  const merged: AgentMessage[] =
    first?.role === 'user' ? [{ role: 'user', content: `${note}\n\n---\n\n${first.content}` }, ...kept.slice(1)] : [{ role: 'user', content: note }, ...kept];
  return { messages: merged, summary, replaced: old.length };
}

// The agent loop's hook before every turn of the workspace's agent.
export function compactContext(model: TurnModel, system: string, budget: CompactionBudget) {
  return async (messages: AgentMessage[], info: { signal: AbortSignal }): Promise<void> => {
    if (contextPressure(system, messages, budget) < threshold) return;
    pruneToolResults(messages);
    if (contextPressure(system, messages, budget) < threshold * 0.8) return;
    const result = await summariseHistory(model, messages, info.signal);
    messages.splice(0, messages.length, ...result.messages);
  };
}
