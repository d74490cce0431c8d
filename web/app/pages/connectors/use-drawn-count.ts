import { startTransition, useEffect, useState } from 'react';

export const firstDrawn = 6;
export const drawnStep = 12;

// How many of `total` cards to draw: the first two rows at once, then a few more at each animation frame,
// so that a long list appearing (the catalogue arriving, a search changing it) never costs one
// long task. Starts again from a screenful whenever `list` is another list.
export function useDrawnCount(total: number, list: unknown): number {
  const [drawn, setDrawn] = useState({ list, count: firstDrawn });
  const count = drawn.list === list ? drawn.count : firstDrawn;
  if (drawn.list !== list) setDrawn({ list, count });

  useEffect(() => {
    if (count >= total) return;
    const frame = requestAnimationFrame(() =>
      startTransition(() => setDrawn((now) => (now.list === list ? { list, count: now.count + drawnStep } : now))),
    );
    return () => cancelAnimationFrame(frame);
  }, [count, total, list]);

  return Math.min(count, total);
}
