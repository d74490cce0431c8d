// Work a streaming reply's frame should not carry: a formula typeset for the first time, a code
// language's grammar compiled on its first use. Each runs in a task of its own after the frame
// that asked for it (the frame shows the source a moment longer), and the component then renders
// again with the result at hand.
import { useEffect, useReducer } from 'react';
import { flushSync } from 'react-dom';

// `pending` names the work still to do (null: none); `work` does it, leaving its result where the
// next render finds it.
export function useWorkAfterFrame(pending: string | null, work: () => void): void {
  const [, renderAgain] = useReducer((n: number) => n + 1, 0);
  useEffect(() => {
    if (pending === null) return;
    const task = setTimeout(() => {
      work();
      // The result is put in place and styled and laid out in this same task: left to the next
      // frame, its new elements (a hundred for a display formula) would be styled and laid out
      // there together with the streamed text's own work.
      flushSync(renderAgain);
      layOutNow();
    }, 0);
    return () => clearTimeout(task);
    // The work is named by `pending`: a new closure for the same work is the same work.
  }, [pending]);
}

// Reading a size brings the page's style and layout up to date at once.
const layOutNow = () => void document.documentElement.offsetHeight;
