// What a task view holds of its task while following it: the task, its session and the session's
// events, with the refs the polling and the stream read between renders. Nothing is stored once
// the view has gone away.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { WorkSessionSummary } from '../client/records';
import { normaliseSessionReply, normaliseTask, type WorkTask } from '../client/task-records';
import { mergeEvents, noEvents, type TaskEvents } from './merge-events';

export function useFollowStore(id: string) {
  const [task, setTask] = useState<WorkTask | null>(null);
  const [session, setSession] = useState<WorkSessionSummary | null>(null);
  const [events, setEvents] = useState<TaskEvents>(noEvents);
  const [offline, setOffline] = useState(false);
  const [error, setError] = useState('');

  const eventsRef = useRef(events);
  const sessionRef = useRef(session);
  sessionRef.current = session;
  const alive = useRef(true);
  // The task's last status, for the polling's next delay.
  const lastStatus = useRef<string | null>(null);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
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

  return {
    task,
    session,
    setSession,
    events,
    offline,
    setOffline,
    error,
    setError,
    eventsRef,
    sessionRef,
    alive,
    lastStatus,
    merge,
    storeTask,
    storeSession,
  };
}

export type FollowStore = ReturnType<typeof useFollowStore>;
