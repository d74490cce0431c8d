// Runs the one local task of the application: its checks, its time limit, its approval step and
// its stop, which every way of ending a task goes through.
import { useCallback, useEffect, useRef, useState } from 'react';
import { insideDesktop } from '../../app/bridge';
import { clientHeaderValue } from '../../app/desktop/client-header';
import { ModelClient } from '../../agent/model-client';
import type { AgentEvent, TurnModel } from '../../agent/types';
import type { ApprovalDetails } from './approval-details';
import type { ApprovalStep } from './browser-tools';
import { localWorkLoop } from './local-work-loop';
import {
  blankGoalText,
  closeFailedText,
  desktopOnlyText,
  failRunningSteps,
  httpsStartText,
  stepLabel,
  taskTimeLimitMs,
  type LocalTaskStatus,
  type LocalTaskStep,
  type LocalWorkBrand,
  type LocalWorkState,
  type StartRequest,
} from './local-task-state';
import { workBridge, type WorkBridge } from './work-bridge';

export interface LocalTaskOptions {
  serverUrl: string;
  token: string;
  bridge?: WorkBridge;
  // Replaces the service's model (tests).
  createModel?: (brand: LocalWorkBrand) => TurnModel;
}

interface PendingApproval {
  generation: number;
  signal: AbortSignal;
  resolve(allow: boolean): void;
}

// What outlives a render: the running task, its browser session and the waiting approval.
interface TaskRefs {
  controller: AbortController | null;
  session: string | null;
  timer: ReturnType<typeof setTimeout> | undefined;
  // Raised by every stop, so an answer given to a card from before it counts as a refusal.
  generation: number;
  pending: PendingApproval | null;
  goal: string;
  url: string;
  sites: string;
  brand: LocalWorkBrand;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

function parseHttps(address: string): URL | null {
  try {
    const url = new URL(address);
    return url.protocol === 'https:' ? url : null;
  } catch {
    return null;
  }
}

export function useLocalTask({ serverUrl, token, bridge = workBridge, createModel }: LocalTaskOptions): LocalWorkState {
  const [status, setStatus] = useState<LocalTaskStatus>('idle');
  const [goal, setGoal] = useState('');
  const [brand, setBrandState] = useState<LocalWorkBrand>('ruvel');
  const [steps, setSteps] = useState<LocalTaskStep[]>([]);
  const [result, setResult] = useState('');
  const [error, setError] = useState('');
  const [approval, setApproval] = useState<ApprovalDetails | null>(null);
  const refs = useRef<TaskRefs>({ controller: null, session: null, timer: undefined, generation: 0, pending: null, goal: '', url: '', sites: '', brand: 'ruvel' });

  const setBrand = useCallback((next: LocalWorkBrand) => {
    refs.current.brand = next;
    setBrandState(next);
  }, []);

  const answer = useCallback((allow: boolean) => {
    const task = refs.current;
    const pending = task.pending;
    if (!pending) return;
    task.pending = null;
    setApproval(null);
    pending.resolve(allow && pending.generation === task.generation && !pending.signal.aborted);
  }, []);

  const stop = useCallback(() => {
    const task = refs.current;
    const controller = task.controller;
    if (!controller || controller.signal.aborted) return;
    task.generation++;
    answer(false);
    controller.abort();
    setStatus('stopping');
    setSteps(failRunningSteps);
    bridge.stop(task.session).catch(() => setError(closeFailedText));
  }, [answer, bridge]);

  const confirm: ApprovalStep = useCallback(
    (details, signal) =>
      new Promise<boolean>((resolve) => {
        const task = refs.current;
        if (signal.aborted || task.controller?.signal !== signal) return resolve(false);
        task.pending?.resolve(false);
        task.pending = { generation: task.generation, signal, resolve };
        setApproval(details);
      }),
    [],
  );

  const start = useCallback(
    (request: StartRequest) => {
      const task = refs.current;
      // A running task keeps its goal and sites: the request is not even stored.
      if (task.controller) return;
      if (request.goal !== undefined) task.goal = request.goal;
      if (request.url !== undefined) task.url = request.url;
      if (request.sites !== undefined) task.sites = request.sites;
      if (!insideDesktop()) return setError(desktopOnlyText);
      const url = parseHttps(task.url);
      if (!url) return setError(httpsStartText);
      if (task.goal.trim() === '') return setError(blankGoalText);

      const controller = new AbortController();
      const signal = controller.signal;
      task.controller = controller;
      setGoal(task.goal);
      setStatus('running');
      setError('');
      setResult('');
      setSteps([]);
      task.timer = setTimeout(stop, taskTimeLimitMs);

      let failed = false;
      const onEvent = (event: AgentEvent) => {
        if (signal.aborted) return;
        if (event.type === 'assistant-text') setResult((text) => text + event.text);
        else if (event.type === 'tool-start') {
          setResult('');
          setSteps((list) => [...list, { id: event.call.id, label: stepLabel(event.call.name), status: 'running' }]);
        } else if (event.type === 'tool-end') {
          const { callId, result: outcome } = event;
          setSteps((list) =>
            list.map((s) => (s.id !== callId ? s : outcome.isError ? { ...s, status: 'failed', detail: outcome.output.slice(0, 500) } : { ...s, status: 'done' })),
          );
        } else if (event.type === 'error') {
          failed = true;
          setError(event.message);
        } else if (event.type === 'aborted') controller.abort();
      };
      const model =
        createModel?.(task.brand) ??
        new ModelClient({ baseUrl: serverUrl, token, brand: task.brand, effort: 'medium', maxTokens: 4096, client: clientHeaderValue });

      localWorkLoop({
        goal: task.goal,
        url: url.href,
        sites: task.sites.split(/[\s,]+/).filter((site) => site !== ''),
        model,
        bridge,
        confirm,
        signal,
        onSession: (id) => (task.session = id),
        onEvent,
      })
        .then(
          () => setStatus(signal.aborted ? 'stopped' : failed ? 'failed' : 'completed'),
          (reason: unknown) => {
            if (signal.aborted) return setStatus('stopped');
            setStatus('failed');
            setError(messageOf(reason));
          },
        )
        .finally(() => {
          clearTimeout(task.timer);
          task.controller = null;
          task.session = null;
          setSteps(failRunningSteps);
        });
    },
    [bridge, confirm, createModel, serverUrl, stop, token],
  );

  // The signed-in application closing takes its task and task window with it.
  const stopRef = useRef(stop);
  stopRef.current = stop;
  useEffect(() => () => stopRef.current(), []);

  return { status, goal, brand, setBrand, steps, result, error, approval, decide: answer, start, stop };
}
