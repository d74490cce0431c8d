// Saves a session's record every 500 ms, when the page goes away and when the workspace closes,
// only when the thread changed since the last save. A refusal is told once, until a save succeeds.
import { useEffect, useRef } from 'react';
import { saveSession } from './session-store';
import type { WorkspaceThread } from './use-thread';

export const autosaveMs = 500;
// What a save costs the page's thread (over all the tasks it is spread across) grows with the
// session: the timer then waits long enough that saving never takes more than a twentieth of it.
const busyShare = 20;

export function useAutosave(key: string | null, thread: WorkspaceThread, onRefused: () => void): void {
  const latest = useRef({ thread, onRefused });
  latest.current = { thread, onRefused };
  useEffect(() => {
    if (key === null) return;
    let saved = latest.current.thread.itemsRef.current;
    let refused = false;
    let nextAt = 0;
    // One save at a time, so records land in the order they were made; the timer lets a tick
    // pass while one is still being written.
    let writing: Promise<void> = Promise.resolve();
    let queued = 0;
    const save = () => {
      const { itemsRef, messages } = latest.current.thread;
      const items = itemsRef.current;
      if (items === saved || items.length === 0) return;
      saved = items;
      const conversation = [...messages.current];
      queued++;
      writing = writing.then(async () => {
        const cost = { ms: 0 };
        const stored = await saveSession(key, items, conversation, undefined, cost);
        nextAt = performance.now() + cost.ms * busyShare;
        queued--;
        if (!stored && !refused) latest.current.onRefused();
        refused = !stored;
      });
    };
    const timer = setInterval(() => {
      if (queued === 0 && performance.now() >= nextAt) save();
    }, autosaveMs);
    window.addEventListener('pagehide', save);
    return () => {
      clearInterval(timer);
      window.removeEventListener('pagehide', save);
      save();
    };
  }, [key]);
}
