// A task that needs the user says so: it counts in the window title while the window is hidden,
// and a change of phase (not the first one seen) gives a desktop notice where those are enabled.
import { useEffect, useRef } from 'react';
import { notifyTask, setWaiting, type NoticeKind } from './title-badge';
import type { TaskViewModel } from './task-view-model';

export function useTaskAttention(taskId: string, view: TaskViewModel | null, visible: boolean): void {
  const attention = view?.attention ?? null;
  const phase = view?.phaseKey ?? '';
  const key = `work:${taskId}`;

  useEffect(() => {
    setWaiting(key, !!attention && !visible);
  }, [key, attention, visible]);
  useEffect(() => () => setWaiting(key, false), [key]);

  const lastPhase = useRef('');
  useEffect(() => {
    const before = lastPhase.current;
    lastPhase.current = phase;
    if (!before || !phase || before === phase) return;
    const kind: NoticeKind | null = attention ?? (phase === 'concluida' ? 'concluida' : phase === 'parada' ? 'parada' : null);
    if (kind) notifyTask(kind, taskId);
  }, [phase, attention, taskId]);
}
