// Saves a session's record every 500 ms, when the page goes away and when the workspace closes,
// only when the thread changed since the last save. A refusal is told once, until a save succeeds.
import { useEffect, useRef } from 'react';
import { saveSession } from './saved-session';
import type { WorkspaceThread } from './use-thread';

export const autosaveMs = 500;
// A save of a very large session holds the page for a while: the timer then waits long enough
// that saving never takes more than a twentieth of the page's time.
const busyShare = 20;

export function useAutosave(key: string | null, thread: WorkspaceThread, onRefused: () => void): void {
  const latest = useRef({ thread, onRefused });
  latest.current = { thread, onRefused };
  useEffect(() => {
    if (key === null) return;
    let saved = latest.current.thread.itemsRef.current;
    let refused = false;
    let nextAt = 0;
    const save = () => {
      const { itemsRef, messages } = latest.current.thread;
      const items = itemsRef.current;
      if (items === saved || items.length === 0) return;
      saved = items;
      const start = performance.now();
      const stored = saveSession(key, items, messages.current);
      const end = performance.now();
      nextAt = end + (end - start) * busyShare;
      if (!stored && !refused) latest.current.onRefused();
      refused = !stored;
    };
    const timer = setInterval(() => {
      if (performance.now() >= nextAt) save();
    }, autosaveMs);
    window.addEventListener('pagehide', save);
    return () => {
      clearInterval(timer);
      window.removeEventListener('pagehide', save);
      save();
    };
  }, [key]);
}
