// Work a reply's frame should not carry: a formula typeset for the first time (or past the ones a
// task shows at once), a code language's grammar compiled on its first use. It waits in one queue
// and runs after the frame that asked for it (the frame shows the source a moment longer), a short
// slice per task, and each component then renders again with its result at hand.
import { useEffect, useReducer } from 'react';
import { flushSync } from 'react-dom';

interface Waiting {
  work: () => void;
  renderAgain: () => void;
}

// A slice ends once its work, rendering and layout have taken this long; a busy machine thus does
// fewer in a task instead of holding the page longer. It renders in rounds of a few, so that one
// round's cost cannot run far past the mark.
const sliceMs = 24;
const roundSize = 12;

const queue = new Set<Waiting>();
let scheduled = false;

function runSlice(): void {
  scheduled = false;
  const started = performance.now();
  while (queue.size > 0 && performance.now() - started < sliceMs) {
    const round: Waiting[] = [];
    for (const waiting of queue) {
      round.push(waiting);
      queue.delete(waiting);
      waiting.work();
      if (round.length === roundSize) break;
    }
    // The results are put in place and styled and laid out in this same task: left to the next
    // frame, their new elements (a hundred for a display formula) would be styled and laid out
    // there together with the streamed text's own work.
    flushSync(() => {
      for (const waiting of round) waiting.renderAgain();
    });
    layOutNow();
  }
  if (queue.size > 0) schedule();
}

function schedule(): void {
  if (scheduled) return;
  scheduled = true;
  setTimeout(runSlice, 0);
}

// `pending` names the work still to do (null: none); `work` does it, leaving its result where the
// next render finds it.
export function useWorkAfterFrame(pending: string | null, work: () => void): void {
  const [, renderAgain] = useReducer((n: number) => n + 1, 0);
  useEffect(() => {
    if (pending === null) return;
    const waiting: Waiting = { work, renderAgain };
    queue.add(waiting);
    schedule();
    return () => void queue.delete(waiting);
    // The work is named by `pending`: a new closure for the same work is the same work.
  }, [pending]);
}

// Reading a size brings the page's style and layout up to date at once.
const layOutNow = () => void document.documentElement.offsetHeight;
