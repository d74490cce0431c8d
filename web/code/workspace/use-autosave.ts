// Saves a session's record every 500 ms, when the page goes away and when the workspace closes,
// only when the thread changed since the last save. A refusal is told once, until a save succeeds.
import { useEffect, useRef } from 'react';
import { saveSession } from './saved-session';
import type { WorkspaceThread } from './use-thread';

export const autosaveMs = 500;

export function useAutosave(key: string | null, thread: WorkspaceThread, onRefused: () => void): void {
  const latest = useRef({ thread, onRefused });
  latest.current = { thread, onRefused };
  useEffect(() => {
    if (key === null) return;
    let saved = latest.current.thread.itemsRef.current;
    let refused = false;
    const save = () => {
      const { itemsRef, messages } = latest.current.thread;
      const items = itemsRef.current;
      if (items === saved || items.length === 0) return;
      saved = items;
      const stored = saveSession(key, items, messages.current);
      if (!stored && !refused) latest.current.onRefused();
      refused = !stored;
    };
    const timer = setInterval(save, autosaveMs);
    window.addEventListener('pagehide', save);
    return () => {
      clearInterval(timer);
      window.removeEventListener('pagehide', save);
      save();
    };
  }, [key]);
}
