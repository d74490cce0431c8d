// Calls back when the user comes back to the window: it becomes visible, gains the focus, or the
// network returns. Kept in a module of its own so the lazily loaded tasks dialog can use it
// without pulling in the task view.
import { useEffect, useRef } from 'react';

export type WorkRefreshReason = 'visivel' | 'foco' | 'rede';

// A focus comes with every click back into the window: at most one refresh per 15 s for those.
const focusGapMs = 15_000;
const otherGapMs = 1_000;

export function useWorkRefresh(callback: (reason: WorkRefreshReason) => void): void {
  const latest = useRef(callback);
  latest.current = callback;

  useEffect(() => {
    let last = -Infinity;
    const refresh = (reason: WorkRefreshReason) => {
      if (document.visibilityState !== 'visible') return;
      const now = Date.now();
      if (now - last < (reason === 'foco' ? focusGapMs : otherGapMs)) return;
      last = now;
      latest.current(reason);
    };
    const onVisibility = () => refresh('visivel');
    const onFocus = () => refresh('foco');
    const onOnline = () => refresh('rede');
    document.addEventListener('visibilitychange', onVisibility);
    window.addEventListener('focus', onFocus);
    window.addEventListener('online', onOnline);
    return () => {
      document.removeEventListener('visibilitychange', onVisibility);
      window.removeEventListener('focus', onFocus);
      window.removeEventListener('online', onOnline);
    };
  }, []);
}
