// How a task view follows its task: it reads the task on a schedule (with a back-off after
// failures), reads its session once, streams the session's events while the task works and the
// window is seen (polling the session when the stream keeps failing), and refreshes when the user
// comes back. Answers that arrive after the view went away are ignored.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { WorkSessionSummary } from '../client/records';
import type { WorkTask } from '../client/task-records';
import type { WorkGroup } from '../client/work-group';
import { useFollowStore } from './follow-store';
import { useFirstSessionRead, useQuickReread, useSessionStream, useTaskPolling, type FollowReads } from './follow-reads';
import type { TaskEvents } from './merge-events';
import { useWorkRefresh } from './use-work-refresh';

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

// When the user comes back: the task and its session read again at once, a new stream, and the
// files listed again; "refreshing" shows only when that takes over a second.
function useComeBackRefresh(reads: FollowReads, work: WorkGroup, relevant: boolean, bumpFiles: () => void) {
  const { id, store, sessionId, lastReadAt } = reads;
  const { task, storeTask, storeSession, setError, eventsRef, alive } = store;
  const [refreshing, setRefreshing] = useState(false);
  const [refreshCounter, setRefreshCounter] = useState(0);
  useWorkRefresh(() => {
    if (!task || !relevant) return;
    setRefreshCounter((n) => n + 1);
    const slow = setTimeout(() => alive.current && setRefreshing(true), 1_000);
    lastReadAt.current = Date.now();
    const known = sessionId.current;
    const reads: Promise<unknown>[] = [
      (work.read?.(id) ?? Promise.resolve(null)).then((raw) => {
        if (storeTask(raw)) setError('');
      }),
    ];
    if (known && work.session) reads.push(work.session(known, eventsRef.current.lastSeq).then((reply) => storeSession(reply, false)));
    bumpFiles();
    void Promise.allSettled(reads).then(() => {
      clearTimeout(slow);
      if (alive.current) setRefreshing(false);
    });
  });
  return { refreshing, refreshCounter };
}

export function useTaskFollow(id: string, work: WorkGroup, conditions: (follow: Pick<TaskFollow, 'task' | 'session' | 'events'>) => FollowConditions): TaskFollow {
  const store = useFollowStore(id);
  const { task, session, events, storeTask } = store;
  const [retryCounter, setRetryCounter] = useState(0);
  const [filesBump, setFilesBump] = useState(0);
  const visible = useDocumentVisible();

  const workRef = useRef(work);
  workRef.current = work;
  const sessionId = task?.sessionId ?? null;
  const sessionIdRef = useRef(sessionId);
  sessionIdRef.current = sessionId;
  const lastReadAt = useRef(0);
  const reads: FollowReads = { id, store, work: workRef, sessionId: sessionIdRef, lastReadAt };

  const quickReread = useQuickReread(reads);
  useTaskPolling(reads, visible, retryCounter);
  const sessionLoaded = useFirstSessionRead(reads, sessionId, retryCounter);
  const { streaming, relevant } = conditions({ task, session, events });
  const bumpFiles = useCallback(() => setFilesBump((n) => n + 1), []);
  const { refreshing, refreshCounter } = useComeBackRefresh(reads, work, relevant, bumpFiles);
  useSessionStream(reads, sessionId, streaming && sessionLoaded && visible, refreshCounter, quickReread);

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
    offline: store.offline,
    error: store.error,
    setError: store.setError,
    sessionLoaded,
    refreshing,
    visible,
    retry: useCallback(() => setRetryCounter((n) => n + 1), []),
    readNow,
    quickReread,
    bumpFiles,
  };
}
