// The parts one agent request is made of: the model with the chosen settings, the tools (the
// workspace's own, plus the subagents' when the setting allows them) and the system prompt.
import { useMemo } from 'react';
import type { ModelClientOptions } from '../../agent/model-client';
import type { AgentTool, TurnModel } from '../../agent/types';
import { clientHeaderValue } from '../../app/desktop/client-header';
import { pageCheckAvailable, pageCheckTool } from '../page-check/ver-pagina';
import type { CodeBrand, CodeEffort } from '../preferences';
import { buildCodePrompt, codePlatform } from '../prompt/code-prompt';
import { readProjectMemory } from '../prompt/memory';
import { listSkills, skillsSection } from '../prompt/skills';
import { buildSubagentTools, subagentBudget } from '../subagents';
import { subagentTypes, type SubagentProgress } from '../subagents/run-subagent';
import { defaultAllowList } from '../tools/fetch-url';
import { buildCodingTools } from '../tools/index';
import { changeRecorder } from './change-record';
import { brandLabels, effortMaxTokens } from './labels';
import type { Autosave } from './use-autosave';
import type { WorkspaceThread } from './use-thread';

export type AgentsPerRequest = '0' | '1' | '2' | '4';

export interface ModelSettings {
  serverUrl: string;
  brand: CodeBrand;
  effort: CodeEffort;
  onUnauthorized(): void;
  createModel(options: ModelClientOptions): TurnModel;
}

export function requestModel(settings: ModelSettings, token: string): TurnModel {
  return settings.createModel({
    baseUrl: settings.serverUrl,
    token,
    brand: settings.brand,
    effort: settings.effort,
    maxTokens: effortMaxTokens[settings.effort],
    client: clientHeaderValue,
    onUnauthorized: settings.onUnauthorized,
  });
}

// The workspace's tools, built once per workspace like their change recorder: every edit that
// changes a file becomes a change row with its undo, recorded before the file is written.
export function useCodingTools(serverUrl: string, thread: WorkspaceThread, autosave: Autosave): AgentTool[] {
  return useMemo(
    () =>
      buildCodingTools({
        allowList: defaultAllowList(serverUrl),
        pageCheck: pageCheckAvailable() ? pageCheckTool() : undefined,
        onChange: changeRecorder(thread, autosave),
      }),
    [],
  );
}

export interface SubagentHooks {
  onControl(id: string, stop: (() => void) | null): void;
  onProgress(progress: SubagentProgress): void;
}

// Subagents read only, and share one budget per request.
export function requestTools(codingTools: AgentTool[], agents: AgentsPerRequest, model: TurnModel, hooks: SubagentHooks): AgentTool[] {
  if (agents === '0') return [...codingTools];
  const subagents = buildSubagentTools({
    model,
    tools: codingTools.filter((tool) => tool.readOnly),
    maxSteps: 20,
    maxConcurrent: Number(agents),
    budget: subagentBudget(),
    agents: subagentTypes,
    ...hooks,
  });
  return [...codingTools, ...subagents];
}

export async function requestSystem(folder: string, brand: CodeBrand, tools: AgentTool[]): Promise<string> {
  const [memory, skills] = await Promise.all([readProjectMemory(folder).catch(() => null), listSkills(folder).catch(() => [])]);
  return buildCodePrompt({ cwd: folder, modelLabel: brandLabels[brand], platform: codePlatform, memory, projectContext: skillsSection(skills) }, tools);
}

// The conversation is compacted before it outgrows the model's window.
export function contextLimit(brand: CodeBrand): number {
  return brand === 'zelto' ? 110_000 : 200_000;
}
