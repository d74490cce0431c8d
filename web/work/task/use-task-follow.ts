// How a task view follows its task: it reads the task on a schedule (with a back-off after
// failures), reads its session once, streams the session's events while the task works and the
// window is seen (polling the session when the stream keeps failing), and refreshes when the user
// comes back. Answers that arrive after the view went away are ignored.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { WorkSessionSummary } from '../client/records';
import { normaliseSessionReply, normaliseTask, type WorkEvent, type WorkTask } from '../client/task-records';
import type { WorkGroup } from '../client/work-group';
import { mergeEvents, noEvents, type TaskEvents } from './merge-events';
import { failureDelay, pollDelay, streamPause } from './polling';
import { useWorkRefresh } from './use-work-refresh';

// Kinds of event after which the task itself has changed: it is read again shortly.
const rereadAfter = new Set(['estado', 'aprovacao', 'pergunta', 'captura', 'mensagem', 'controlo']);
const quickRereadMs = 700;
const streamFailuresBeforePolling = 3;

function sleep(ms: number, signal: AbortSignal): Promise<void> {
  return new Promise((done) => {
    const timer = setTimeout(done, ms);
    signal.addEventListener('abort', () => {
      clearTimeout(timer);
      done();
    });
  });
}

function useDocumentVisible(): boolean {
  const [visible, setVisible] = useState(() => document.visibilityState !== 'hidden');
  useEffect(() => {
    const update = () => setVisible(document.visibilityState !== 'hidden');
    document.addEventListener('visibilitychange', update);
    return () => document.removeEventListener('visibilitychange', update);
  }, []);
  return visible;
}

export interface TaskFollow {
  task: WorkTask | null;
  session: WorkSessionSummary | null;
  events: TaskEvents;
  // Bumped to make the file list reload.
  filesVersion: number;
  offline: boolean;
  error: string;
  setError(text: string): void;
  sessionLoaded: boolean;
  refreshing: boolean;
  visible: boolean;
  retry(): void;
  // Reads the task now and restarts the polling (after an action).
  readNow(): Promise<void>;
  quickReread(): void;
  bumpFiles(): void;
}

export interface FollowConditions {
  // The task still works (events included) and is its session's current task.
  streaming: boolean;
  // A refresh on focus is worth doing for this view.
  relevant: boolean;
}

export function useTaskFollow(id: string, work: WorkGroup, conditions: (follow: Pick<TaskFollow, 'task' | 'session' | 'events'>) => FollowConditions): TaskFollow {
  const [task, setTask] = useState<WorkTask | null>(null);
  const [session, setSession] = useState<WorkSessionSummary | null>(null);
  const [events, setEvents] = useState<TaskEvents>(noEvents);
  const [offline, setOffline] = useState(false);
  const [error, setError] = useState('');
  const [sessionLoaded, setSessionLoaded] = useState(false);
  const [refreshing, setRefreshing] = useState(false);
  const [retryCounter, setRetryCounter] = useState(0);
  const [refreshCounter, setRefreshCounter] = useState(0);
  const visible = useDocumentVisible();

  const eventsRef = useRef(events);
  const sessionRef = useRef(session);
  sessionRef.current = session;
  const alive = useRef(true);
  const lastReadAt = useRef(0);
  const lastStatus = useRef<string | null>(null);
  const quickTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const workRef = useRef(work);
  workRef.current = work;

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
      if (quickTimer.current) clearTimeout(quickTimer.current);
    };
  }, []);

  const merge = useCallback(
    (list: unknown[]) => {
      const next = mergeEvents(eventsRef.current, list, id);
      if (next === eventsRef.current) return;
      eventsRef.current = next;
      setEvents(next);
    },
    [id],
  );

  const storeTask = useCallback((raw: unknown): WorkTask | null => {
    const read = normaliseTask(raw);
    if (!read || !alive.current) return read;
    lastStatus.current = read.estadoTarefa ?? read.status;
    setTask(read);
    setOffline(false);
    return read;
  }, []);

  // Stores a session reply: the session, its plan when it is about this task, and its events.
  const storeSession = useCallback(
    (raw: unknown, planEvenIfEmpty: boolean) => {
      const reply = normaliseSessionReply(raw);
      if (!reply || !alive.current) return;
      setSession(reply.sessao);
      sessionRef.current = reply.sessao;
      if (reply.sessao.tarefa === id && (planEvenIfEmpty || reply.sessao.plano.length > 0)) {
        eventsRef.current = { ...eventsRef.current, plan: reply.sessao.plano };
        setEvents(eventsRef.current);
      }
      merge(reply.eventos);
    },
    [id, merge],
  );

  const sessionId = task?.sessionId ?? null;
  const sessionIdRef = useRef(sessionId);
  sessionIdRef.current = sessionId;

  const quickReread = useCallback(() => {
    if (quickTimer.current) return;
    quickTimer.current = setTimeout(() => {
      quickTimer.current = null;
      workRef.current.read?.(id).then(storeTask, () => {});
    }, quickRereadMs);
  }, [id, storeTask]);

  // Task polling.
  const previousVisible = useRef(visible);
  useEffect(() => {
    const read = workRef.current.read;
    if (!read) return;
    let stopped = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let failures = 0;
    let interruptedPolls = 0;
    const visibilityRestart = previousVisible.current !== visible;
    previousVisible.current = visible;

    const schedule = (delay: number | null) => {
      if (delay !== null && !stopped) timer = setTimeout(() => void pass(false), delay);
    };
    const delayFor = (status: string | null) => {
      const delay = pollDelay(status, {
        visible,
        sessionKnown: sessionIdRef.current !== null,
        current: !sessionRef.current || sessionRef.current.tarefa === id,
        interruptedPolls,
      });
      if (status === 'interrupted' && delay !== null) interruptedPolls++;
      return delay;
    };
    const pass = async (first: boolean) => {
      if (first && visibilityRestart && (Date.now() - lastReadAt.current < 2_000 || !visible)) {
        schedule(delayFor(lastStatus.current));
        return;
      }
      lastReadAt.current = Date.now();
      try {
        const raw = await read(id);
        if (stopped) return;
        if (raw === null) return;
        failures = 0;
        if (!storeTask(raw)) return;
        setError('');
        schedule(delayFor(lastStatus.current));
      } catch {
        if (stopped) return;
        failures++;
        setOffline(true);
        const known = sessionIdRef.current;
        if (known) workRef.current.session?.(known, eventsRef.current.lastSeq).then((reply) => !stopped && storeSession(reply, false), () => {});
        schedule(failureDelay(failures));
      }
    };
    void pass(true);
    return () => {
      stopped = true;
      clearTimeout(timer);
    };
  }, [id, retryCounter, visible, storeTask, storeSession]);

  // The first session read, from the start.
  useEffect(() => {
    const read = workRef.current.session;
    if (!sessionId || !read) return;
    let stopped = false;
    read(sessionId, 0)
      .then((reply) => !stopped && storeSession(reply, true), () => {})
      .finally(() => !stopped && setSessionLoaded(true));
    return () => {
      stopped = true;
    };
  }, [sessionId, retryCounter, storeSession]);

  const { streaming, relevant } = conditions({ task, session, events });

  // The session's event stream, with the session poll as its fall-back.
  useEffect(() => {
    const group = workRef.current;
    if (!sessionId || !streaming || !sessionLoaded || !visible) return;
    const abort = new AbortController();
    const handle = (list: WorkEvent[]) => {
      merge(list);
      if (list.some((event) => rereadAfter.has(event.tipo))) quickReread();
    };
    void (async () => {
      let failures = 0;
      while (!abort.signal.aborted) {
        try {
          if (failures < streamFailuresBeforePolling && group.events) {
            for await (const event of group.events(sessionId, eventsRef.current.lastSeq, abort.signal)) handle([event]);
            failures = 0;
          } else if (group.session) {
            const reply = normaliseSessionReply(await group.session(sessionId, eventsRef.current.lastSeq));
            if (reply && !abort.signal.aborted) {
              setSession(reply.sessao);
              handle(reply.eventos);
            }
          }
        } catch {
          if (abort.signal.aborted) return;
          failures++;
        }
        await sleep(streamPause(failures), abort.signal);
      }
    })();
    return () => abort.abort();
  }, [sessionId, streaming, sessionLoaded, visible, refreshCounter, merge, quickReread]);

  const [filesBump, setFilesBump] = useState(0);
  const bumpFiles = useCallback(() => setFilesBump((n) => n + 1), []);

  useWorkRefresh(() => {
    if (!task || !relevant) return;
    setRefreshCounter((n) => n + 1);
    const slow = setTimeout(() => alive.current && setRefreshing(true), 1_000);
    lastReadAt.current = Date.now();
    const reads: Promise<unknown>[] = [
      (work.read?.(id) ?? Promise.resolve(null)).then((raw) => {
        if (storeTask(raw)) setError('');
      }),
    ];
    if (sessionId && work.session) reads.push(work.session(sessionId, eventsRef.current.lastSeq).then((reply) => storeSession(reply, false)));
    bumpFiles();
    void Promise.allSettled(reads).then(() => {
      clearTimeout(slow);
      if (alive.current) setRefreshing(false);
    });
  });

  const readNow = useCallback(async () => {
    const raw = await workRef.current.read?.(id);
    storeTask(raw);
    setRetryCounter((n) => n + 1);
  }, [id, storeTask]);

  return {
    task,
    session,
    events,
    filesVersion: events.filesVersion + filesBump,
    offline,
    error,
    setError,
    sessionLoaded,
    refreshing,
    visible,
    retry: useCallback(() => setRetryCounter((n) => n + 1), []),
    readNow,
    quickReread,
    bumpFiles,
  };
}
