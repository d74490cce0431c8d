// The send pipeline of one workspace: one agent request at a time, from the user's or the phone's
// text to the end of the agent loop, with its thread items and the phone's view of it.
import { useCallback, useMemo, useRef, useState } from 'react';
import { agentLoop } from '../../agent/loop';
import { normaliseTodos } from '../../agent/plan';
import type { ModelClientOptions } from '../../agent/model-client';
import type { AgentEvent, AgentTool, ApprovalRequest, TurnModel } from '../../agent/types';
import { clientHeaderValue } from '../../app/desktop/client-header';
import type { MirrorEvent, MirrorUpdate } from '../mirror/session-mirror';
import { pageCheckAvailable, pageCheckTool } from '../page-check/ver-pagina';
import type { CodeBrand, CodeEffort } from '../preferences';
import { buildCodePrompt, codePlatform } from '../prompt/code-prompt';
import { readProjectMemory } from '../prompt/memory';
import { listSkills, skillsSection } from '../prompt/skills';
import { compactContext } from '../subagents/compaction';
import { buildSubagentTools, subagentBudget } from '../subagents';
import { subagentTypes, type SubagentProgress } from '../subagents/run-subagent';
import { defaultAllowList } from '../tools/fetch-url';
import { buildCodingTools } from '../tools/index';
import { errorText } from '../tools/paths';
import { accessMessage, ensureProjectAccess } from '../tools/projects';
import { claimFolder, isFolderBusy, releaseFolder } from './folder-lock';
import { brandLabels, effortMaxTokens, stepLabel, titleFromText } from './labels';
import { nextChangeId, type ThreadItem } from './thread-items';
import type { ApprovalQueue } from './use-approval-queue';
import { addUserTask, type WorkspaceThread } from './use-thread';

export type AgentsPerRequest = '0' | '1' | '2' | '4';

export interface TaskSettings {
  folder: string | null;
  serverUrl: string;
  token: string;
  brand: CodeBrand;
  effort: CodeEffort;
  agents: AgentsPerRequest;
  // Only for a session: the title made from its first task.
  onTitle?: (title: string) => void;
  onUnauthorized(): void;
  // The session's mirror, started when there is none yet, and an update for it.
  ensureMirror(): Promise<void>;
  push(update: MirrorUpdate): void;
  createModel(options: ModelClientOptions): TurnModel;
}

export interface TaskRunner {
  running: boolean;
  runningRef: { readonly current: boolean };
  send(text: string): Promise<void>;
  stop(): void;
  agentStops: ReadonlyMap<string, () => void>;
}

const agentDone = { completed: 'concluído', cancelled: 'parado', failed: 'falhou' } as const;

export function useTaskRunner(settings: TaskSettings, thread: WorkspaceThread, approvals: ApprovalQueue, onStart: () => void): TaskRunner {
  const [running, setRunning] = useState(false);
  const runningRef = useRef(false);
  const abort = useRef<AbortController | null>(null);
  const [agentStops, setAgentStops] = useState<ReadonlyMap<string, () => void>>(new Map());
  const latest = useRef(settings);
  latest.current = settings;

  const codingTools = useMemo(
    () =>
      buildCodingTools({
        allowList: defaultAllowList(settings.serverUrl),
        pageCheck: pageCheckAvailable() ? pageCheckTool() : undefined,
        onChange: (request: ApprovalRequest) => {
          const patch = request.patch;
          if (!patch || patch.antes === patch.depois) return;
          thread.update((items) => [...items, { kind: 'mudanca', id: nextChangeId(items), ...patch, revertida: false }]);
        },
      }),
    // Built once per workspace, like its change listener.
    [],
  );

  const push = useCallback((update: MirrorUpdate) => latest.current.push(update), []);

  const setRunningBoth = (value: boolean) => {
    runningRef.current = value;
    setRunning(value);
  };

  const send = useCallback(
    async (text: string) => {
      const { folder, token } = latest.current;
      if (!folder || runningRef.current || isFolderBusy(folder)) return;
      onStart();
      if (!token) return latest.current.onUnauthorized();
      // Held from here, so a second send while access is checked does nothing.
      runningRef.current = true;
      if (!(await ensureProjectAccess(folder))) {
        runningRef.current = false;
        thread.add({ kind: 'error', text: accessMessage });
        return;
      }
      await latest.current.ensureMirror();
      if (!claimFolder(folder)) {
        runningRef.current = false;
        return;
      }
      const settings = latest.current;
      const messages = thread.messages.current;
      if (messages.length === 0) settings.onTitle?.(titleFromText(text));
      addUserTask(messages, text);
      thread.add({ kind: 'user', text });
      push({ events: [{ role: 'user', text }], status: 'thinking', ...(messages.length === 1 ? { title: titleFromText(text) } : {}) });
      setRunningBoth(true);
      const controller = new AbortController();
      abort.current = controller;

      let buffer = '';
      const flush = () => {
        if (buffer.trim() !== '') push({ events: [{ role: 'assistant', text: buffer }] });
        buffer = '';
      };
      let failed = false;
      const toolAt = new Map<string, number>();
      const event = (mirrorEvent: MirrorEvent, extra: MirrorUpdate = {}) => push({ events: [mirrorEvent], ...extra });

      const model = settings.createModel({
        baseUrl: settings.serverUrl,
        token,
        brand: settings.brand,
        effort: settings.effort,
        maxTokens: effortMaxTokens[settings.effort],
        client: clientHeaderValue,
        onUnauthorized: settings.onUnauthorized,
      });
      const onProgress = (progress: SubagentProgress) => {
        thread.update((items) => {
          const at = items.findIndex((item) => item.kind === 'agent' && item.agent.id === progress.id);
          const item: ThreadItem = { kind: 'agent', agent: progress };
          return at < 0 ? [...items, item] : items.map((old, k) => (k === at ? item : old));
        });
        if (progress.status !== 'running') event({ role: 'tool', text: `Agente · ${progress.title}: ${agentDone[progress.status]}`, ok: progress.status === 'completed' });
      };
      const onControl = (id: string, stopAgent: (() => void) | null) =>
        setAgentStops((stops) => {
          const next = new Map(stops);
          if (stopAgent) next.set(id, stopAgent);
          else next.delete(id);
          return next;
        });
      const tools: AgentTool[] = [...codingTools];
      if (settings.agents !== '0') {
        tools.push(
          ...buildSubagentTools({
            model,
            tools: codingTools.filter((tool) => tool.readOnly),
            maxSteps: 20,
            maxConcurrent: Number(settings.agents),
            budget: subagentBudget(),
            agents: subagentTypes,
            onControl,
            onProgress,
          }),
        );
      }

      const apply = (agentEvent: AgentEvent) => {
        switch (agentEvent.type) {
          case 'assistant-text':
            buffer += agentEvent.text;
            thread.update((items) => {
              const last = items.at(-1);
              if (last?.kind === 'assistant') return [...items.slice(0, -1), { kind: 'assistant', text: last.text + agentEvent.text }];
              return [...items, { kind: 'assistant', text: agentEvent.text }];
            });
            break;
          case 'tool-start': {
            flush();
            const { call } = agentEvent;
            if (call.name === 'update_plan') {
              const item = { kind: 'plan' as const, todos: normaliseTodosOf(call.args) };
              thread.add(item);
              event({ role: 'tool', text: 'Plano', todos: item.todos });
            } else {
              toolAt.set(call.id, thread.itemsRef.current.length);
              thread.add({ kind: 'tool', label: stepLabel(call.name, call.args ?? {}) });
            }
            break;
          }
          case 'tool-end': {
            const at = toolAt.get(agentEvent.callId);
            const item = at === undefined ? undefined : thread.itemsRef.current[at];
            if (at === undefined || item?.kind !== 'tool') break;
            const ok = !agentEvent.result.isError;
            thread.update((items) => items.map((old, k) => (k === at ? { ...item, ok } : old)));
            event({ role: 'tool', text: item.label, ok });
            break;
          }
          case 'error':
            failed = true;
            flush();
            thread.add({ kind: 'error', text: agentEvent.message });
            event({ role: 'system', text: `erro: ${agentEvent.message}` }, { status: 'error' });
            break;
          case 'turn-end':
            flush();
            break;
          default:
            break;
        }
      };

      try {
        const [memory, skills] = await Promise.all([readProjectMemory(folder).catch(() => null), listSkills(folder).catch(() => [])]);
        const modelLabel = brandLabels[settings.brand];
        const system = buildCodePrompt({ cwd: folder, modelLabel, platform: codePlatform, memory, projectContext: skillsSection(skills) }, tools);
        const report = (label: string) =>
          thread.update((items) => {
            for (let k = items.length - 1; k >= 0; k--) {
              const item = items[k];
              if (item.kind === 'tool') return items.map((old, j) => (j === k ? { ...item, label } : old));
            }
            return items;
          });
        const loop = agentLoop({
          model,
          tools,
          system,
          messages,
          ctx: { cwd: folder, confirm: approvals.confirm, signal: controller.signal, report },
          maxSteps: 60,
          parallelReadOnly: true,
          beforeTurn: compactContext(model, system, { maxTokens: settings.brand === 'zelto' ? 110_000 : 200_000 }),
        });
        for await (const agentEvent of loop) apply(agentEvent);
      } catch (error) {
        failed = true;
        const message = errorText(error) || 'A tarefa falhou.';
        thread.add({ kind: 'error', text: message });
        event({ role: 'system', text: message }, { status: 'error' });
      } finally {
        releaseFolder(folder);
        flush();
        if (controller.signal.aborted && !failed) thread.add({ kind: 'nota', text: 'Paraste a tarefa.' });
        abort.current = null;
        setRunningBoth(false);
        push({ status: failed ? 'error' : 'done', pending: null });
      }
    },
    [approvals.confirm, codingTools, onStart, push, thread],
  );

  const stop = useCallback(() => {
    approvals.refuseAll();
    abort.current?.abort();
  }, [approvals]);

  return { running, runningRef, send, stop, agentStops };
}

function normaliseTodosOf(args: Record<string, unknown> | undefined) {
  return normaliseTodos(args?.todos);
}
