// The send pipeline of one workspace: one agent request at a time, from the user's or the phone's
// text to the end of the agent loop, with its thread items and the phone's view of it.
import { useCallback, useRef, useState } from 'react';
import { agentLoop } from '../../agent/loop';
import type { ModelClientOptions } from '../../agent/model-client';
import type { TurnModel } from '../../agent/types';
import type { MirrorUpdate } from '../mirror/session-mirror';
import type { CodeBrand, CodeEffort } from '../preferences';
import { compactContext } from '../subagents/compaction';
import { errorText } from '../tools/paths';
import { accessMessage, ensureProjectAccess } from '../tools/projects';
import { claimFolder, isFolderBusy, releaseFolder } from './folder-lock';
import { recordUserTask, relabelLastStep, runRecorder } from './run-recorder';
import { contextLimit, requestModel, requestSystem, requestTools, useCodingTools, type AgentsPerRequest } from './task-request';
import type { ApprovalQueue } from './use-approval-queue';
import type { Autosave } from './use-autosave';
import type { WorkspaceThread } from './use-thread';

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
  // From a send's first wait to its end: the workspace must stay for it.
  working: boolean;
  runningRef: { readonly current: boolean };
  send(text: string): Promise<void>;
  stop(): void;
  agentStops: ReadonlyMap<string, () => void>;
}

// The stop buttons of the subagents running now, by id.
function useAgentStops() {
  const [stops, setStops] = useState<ReadonlyMap<string, () => void>>(new Map());
  const control = useCallback(
    (id: string, stopAgent: (() => void) | null) =>
      setStops((old) => {
        const next = new Map(old);
        if (stopAgent) next.set(id, stopAgent);
        else next.delete(id);
        return next;
      }),
    [],
  );
  return { stops, control };
}

// Takes the folder for one request. The runner is held from the first wait, so a second send
// while access is checked does nothing; it is let go again when the request may not run.
async function claimRun(folder: string, held: { current: boolean }, thread: WorkspaceThread, ensureMirror: () => Promise<void>): Promise<boolean> {
  held.current = true;
  if (!(await ensureProjectAccess(folder))) {
    held.current = false;
    thread.add({ kind: 'error', text: accessMessage });
    return false;
  }
  await ensureMirror();
  if (claimFolder(folder)) return true;
  held.current = false;
  return false;
}

export function useTaskRunner(settings: TaskSettings, thread: WorkspaceThread, autosave: Autosave, approvals: ApprovalQueue, onStart: () => void): TaskRunner {
  const [running, setRunning] = useState(false);
  const runningRef = useRef(false);
  const abort = useRef<AbortController | null>(null);
  const agentStops = useAgentStops();
  const latest = useRef(settings);
  latest.current = settings;
  const codingTools = useCodingTools(settings.serverUrl, thread, autosave);
  const push = useCallback((update: MirrorUpdate) => latest.current.push(update), []);

  const [working, setWorking] = useState(false);
  const setRunningBoth = useCallback((value: boolean) => {
    runningRef.current = value;
    setRunning(value);
  }, []);

  const send = useCallback(
    async (text: string) => {
      const { folder, token } = latest.current;
      if (!folder || runningRef.current || isFolderBusy(folder)) return;
      onStart();
      if (!token) return latest.current.onUnauthorized();
      setWorking(true);
      if (!(await claimRun(folder, runningRef, thread, () => latest.current.ensureMirror()))) return setWorking(false);
      const settings = latest.current;
      const messages = thread.messages.current;
      recordUserTask(thread, text, push, settings.onTitle);
      setRunningBoth(true);
      const controller = new AbortController();
      abort.current = controller;
      const recorder = runRecorder(thread, push);
      const model = requestModel(settings, token);
      const tools = requestTools(codingTools, settings.agents, model, { onControl: agentStops.control, onProgress: recorder.progress });
      try {
        const system = await requestSystem(folder, settings.brand, tools);
        const loop = agentLoop({
          model,
          tools,
          system,
          messages,
          ctx: { cwd: folder, confirm: approvals.confirm, signal: controller.signal, report: (label) => relabelLastStep(thread, label) },
          maxSteps: 60,
          parallelReadOnly: true,
          beforeTurn: compactContext(model, system, { maxTokens: contextLimit(settings.brand) }),
        });
        for await (const agentEvent of loop) recorder.apply(agentEvent);
      } catch (error) {
        recorder.fail(errorText(error) || 'A tarefa falhou.');
      } finally {
        releaseFolder(folder);
        recorder.flush();
        if (controller.signal.aborted && !recorder.failed) thread.add({ kind: 'nota', text: 'Paraste a tarefa.' });
        abort.current = null;
        setRunningBoth(false);
        setWorking(false);
        push({ status: recorder.failed ? 'error' : 'done', pending: null });
      }
    },
    [approvals.confirm, codingTools, onStart, push, thread, agentStops.control, setRunningBoth],
  );

  const stop = useCallback(() => {
    approvals.refuseAll();
    abort.current?.abort();
  }, [approvals]);

  return { running, working, runningRef, send, stop, agentStops: agentStops.stops };
}
