// A task's events taken in batches: whatever the rate they arrive at, the view applies them (and
// draws) once per slice of time rather than once per event. An event that arrives alone is
// applied in the next task, as before; a flood is applied a slice at a time, and its reader waits
// a task after each slice so that the page can draw and answer in between.
import { nextTask } from '../../app/next-task';

export const sliceMs = 12;

export function eventBatches<T>(apply: (batch: T[]) => void, now: () => number = () => performance.now()) {
  let pending: T[] = [];
  let sliceStart = now();
  let timer: ReturnType<typeof setTimeout> | null = null;

  const flush = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
    if (pending.length === 0) return;
    const batch = pending;
    pending = [];
    apply(batch);
  };

  return {
    // Takes one event. Answers a promise to wait for when its slice is used up: the batch is
    // applied and the promise resolves in a later task.
    add(item: T): Promise<void> | undefined {
      pending.push(item);
      if (timer === null) {
        timer = setTimeout(() => {
          flush();
          sliceStart = now();
        }, 0);
      }
      if (now() - sliceStart < sliceMs) return undefined;
      flush();
      return nextTask().then(() => {
        sliceStart = now();
      });
    },
    // Applies what is waiting (at the end of a stream).
    flush,
  };
}
