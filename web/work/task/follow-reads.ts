// The reads that keep a followed task current: the task polled on a schedule, the session read
// once from its start, its events streamed while the task works, and a quick read of the task
// after an event that changed it.
import { useCallback, useEffect, useRef, useState, type RefObject } from 'react';
import { normaliseSessionReply, type WorkEvent } from '../client/task-records';
import type { WorkGroup } from '../client/work-group';
import { useLoad } from '../../app/ui/use-load';
import { eventBatches } from './event-batches';
import type { FollowStore } from './follow-store';
import { failureDelay, pollDelay, streamPause } from './polling';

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

export interface FollowReads {
  id: string;
  store: FollowStore;
  work: RefObject<WorkGroup>;
  sessionId: RefObject<string | null>;
  // When the task was last read, so a visibility change does not read it twice in a row.
  lastReadAt: RefObject<number>;
}

// Reads the task on its schedule, with a back-off after failures; while the service cannot be
// reached the session is read instead, so its events still come in.
export function useTaskPolling({ id, store, work, sessionId, lastReadAt }: FollowReads, visible: boolean, retryCounter: number) {
  const { storeTask, storeSession, setError, setOffline, sessionRef, eventsRef, lastStatus } = store;
  const previousVisible = useRef(visible);
  useEffect(() => {
    const read = work.current.read;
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
        sessionKnown: sessionId.current !== null,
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
        const known = sessionId.current;
        if (known) work.current.session?.(known, eventsRef.current.lastSeq).then((reply) => !stopped && storeSession(reply, false), () => {});
        schedule(failureDelay(failures));
      }
    };
    void pass(true);
    return () => {
      stopped = true;
      clearTimeout(timer);
    };
    // The refs are read when a pass runs; the setters never change.
  }, [id, retryCounter, visible, storeTask, storeSession]);
}

// The session read once from its start (again on retry); true once that read has settled, read
// or not, so the stream may start.
export function useFirstSessionRead({ store, work }: FollowReads, sessionId: string | null, retryCounter: number): boolean {
  const { storeSession } = store;
  const [settled, setSettled] = useState(false);
  const run = useCallback(
    async (signal: AbortSignal) => {
      const read = work.current.session;
      if (!sessionId || !read) return;
      try {
        const reply = await read(sessionId, 0);
        if (!signal.aborted) storeSession(reply, true);
      } catch {
        // The stream and the polling read it again.
      } finally {
        if (!signal.aborted) setSettled(true);
      }
    },
    // `retryCounter` is a dependency only so that a retry reads the session again from its start.
    [sessionId, retryCounter, storeSession],
  );
  useLoad(run);
  return settled;
}

// Reads the task again shortly after an event that changed it; several such events in a row make
// one read.
export function useQuickReread({ id, store, work }: FollowReads): () => void {
  const { storeTask } = store;
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );
  return useCallback(() => {
    if (timer.current) return;
    timer.current = setTimeout(() => {
      timer.current = null;
      work.current.read?.(id).then(storeTask, () => {});
    }, quickRereadMs);
  }, [id, storeTask, work]);
}

// The session's event stream while `open`, taken in batches (event-batches.ts), with the session
// poll as its fall-back once the stream keeps failing. `restart` starts a new stream.
export function useSessionStream({ store, work }: FollowReads, sessionId: string | null, open: boolean, restart: number, quickReread: () => void) {
  const { merge, setSession, eventsRef } = store;
  useEffect(() => {
    const group = work.current;
    if (!sessionId || !open) return;
    const abort = new AbortController();
    const handle = (list: WorkEvent[]) => {
      if (abort.signal.aborted) return;
      merge(list);
      if (list.some((event) => rereadAfter.has(event.tipo))) quickReread();
    };
    void (async () => {
      let failures = 0;
      while (!abort.signal.aborted) {
        const batches = eventBatches(handle);
        try {
          if (failures < streamFailuresBeforePolling && group.events) {
            for await (const event of group.events(sessionId, eventsRef.current.lastSeq, abort.signal)) {
              const slice = batches.add(event);
              if (slice) await slice;
            }
            batches.flush();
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
          batches.flush();
          failures++;
        }
        await sleep(streamPause(failures), abort.signal);
      }
    })();
    return () => abort.abort();
  }, [sessionId, open, restart, merge, quickReread]);
}
