// When a task view reads its task again: quickly while the task works and the window is seen,
// slowly while hidden, a bounded while after an interruption, never once it has ended; and with a
// growing pause after failed reads.
import { activeTaskStatuses } from '../client/records';

export interface PollingContext {
  visible: boolean;
  sessionKnown: boolean;
  // The task is still its session's current task.
  current: boolean;
  // Polls already made after "interrupted" in this run of the loop.
  interruptedPolls: number;
}

export const maxInterruptedPolls = 40;

// Milliseconds to the next read after one that gave `status` (null: none yet); null stops polling.
export function pollDelay(status: string | null, context: PollingContext): number | null {
  if (status === 'interrupted') {
    if (!context.current || context.interruptedPolls >= maxInterruptedPolls) return null;
    return context.visible ? 15_000 : 60_000;
  }
  if (status !== null && !activeTaskStatuses.includes(status)) return null;
  if (!context.visible) return 30_000;
  return context.sessionKnown ? 5_000 : 2_500;
}

const failurePauses = [1_000, 2_000, 5_000, 10_000];

// The pause after the n-th failed read in a row (n from 1).
export function failureDelay(failures: number): number {
  return failurePauses[failures - 1] ?? 30_000;
}

// The event stream's pause before it connects again: 2.5 s after a normal end, else growing by
// a second per failure up to 5 s.
export function streamPause(failures: number): number {
  return failures > 0 ? Math.min(1_000 * failures, 5_000) : 2_500;
}
