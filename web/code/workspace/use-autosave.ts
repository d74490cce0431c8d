// Saves a session's record every 500 ms, when the page goes away or is hidden, the window loses
// focus, the app quits, and when the workspace closes (a read of the record waits for that last
// save), only when the thread changed since the last save. A row that settles after it was saved
// (a change undone, a step's outcome once its approval is answered, a subagent's end) is saved at
// once: the app may be quit right after it shows, and a record without it would offer an undone
// change's undo again. A refusal is told once, until a save succeeds.
import { useEffect, useMemo, useRef } from 'react';
import { storeWithWaiting } from '../../app/storage/kept-after-pause';
import { releaseSavedSession, saveSession, savingSession } from './session-store';
import type { ThreadItem } from './thread-items';
import type { WorkspaceThread } from './use-thread';

export const autosaveMs = 500;
// What a save costs the page's thread (over all the tasks it is spread across) grows with the
// session: the timer then waits long enough that saving never takes more than a twentieth of it.
const busyShare = 20;

// The part of a row that can still change once it is in the thread.
function rowState(item: ThreadItem): unknown {
  switch (item.kind) {
    case 'mudanca':
      return item.revertida;
    case 'tool':
      return item.ok;
    case 'agent':
      return item.agent.status;
    default:
      return undefined;
  }
}

// Whether a row of the saved list stands in another state now. Rows are only ever added at the
// end or replaced in place, so they are compared by position.
export function rowStateChanged(saved: readonly ThreadItem[], items: readonly ThreadItem[]): boolean {
  const shared = Math.min(saved.length, items.length);
  for (let k = 0; k < shared; k++) {
    if (items[k] !== saved[k] && rowState(items[k]) !== rowState(saved[k])) return true;
  }
  return false;
}

export interface Autosave {
  // Makes `change` to the thread's items at once, stores them after the save being written, and
  // shows them once stored (or refused). For a change that must not show before the record holds
  // it: being in the items from the start, it is in every save made after it, whatever made that
  // save, and none can store the thread as it was before it. True once stored; false when storage
  // refused the record, or would have taken it only without the last `newest` items.
  storeFirst(change: (items: ThreadItem[]) => ThreadItem[], newest?: number): Promise<boolean>;
}

export function useAutosave(key: string | null, thread: WorkspaceThread, onRefused: () => void): Autosave {
  const latest = useRef({ thread, onRefused });
  latest.current = { thread, onRefused };
  const onThreadChange = useRef(() => {});
  const store = useRef<(items: ThreadItem[], newest: number) => Promise<boolean>>(async () => false);
  useEffect(() => {
    if (key === null) return;
    let saved = latest.current.thread.itemsRef.current;
    let refused = false;
    let nextAt = 0;
    // One save at a time, so records land in the order they were made; the timer lets a tick
    // pass while one is still being written, and a settled row waits for it to end.
    let writing: Promise<void> = Promise.resolve();
    let queued = 0;
    let settledWaiting = false;
    // Whether these items were stored (for items already saved or being saved, whether that save was).
    let lastStored: Promise<boolean> = Promise.resolve(true);
    const save = (items = latest.current.thread.itemsRef.current, newest = 0): Promise<boolean> => {
      if (items === saved || items.length === 0) return lastStored;
      saved = items;
      const conversation = [...latest.current.thread.messages.current];
      queued++;
      let stored = false;
      writing = writing.then(async () => {
        const cost = { ms: 0 };
        stored = await saveSession(key, items, conversation, undefined, cost, newest);
        nextAt = performance.now() + cost.ms * busyShare;
        queued--;
        if (!stored && !refused) latest.current.onRefused();
        refused = !stored;
        if (settledWaiting && queued === 0) {
          settledWaiting = false;
          void save();
        }
      });
      lastStored = writing.then(() => stored);
      savingSession(key, lastStored);
      return lastStored;
    };
    onThreadChange.current = () => {
      if (!rowStateChanged(saved, latest.current.thread.itemsRef.current)) return;
      if (queued === 0) void save();
      else settledWaiting = true;
    };
    store.current = (items, newest) => save(items, newest);
    const timer = setInterval(() => {
      if (queued === 0 && performance.now() >= nextAt) void save();
    }, autosaveMs);
    const onPageHide = () => void save();
    window.addEventListener('pagehide', onPageHide);
    // Also saved when everything waiting is stored at once: the window left, the app quitting.
    const stopStoringWithWaiting = storeWithWaiting(() => save());
    return () => {
      stopStoringWithWaiting();
      onThreadChange.current = () => {};
      store.current = async () => false;
      clearInterval(timer);
      window.removeEventListener('pagehide', onPageHide);
      void save();
      releaseSavedSession(key);
    };
  }, [key]);
  useEffect(() => onThreadChange.current(), [thread.items]);
  return useMemo(
    () => ({
      storeFirst: async (change, newest = 0) => {
        const { thread } = latest.current;
        thread.stage(change);
        const stored = await store.current(thread.itemsRef.current, newest).catch(() => false);
        thread.show();
        return stored;
      },
    }),
    [],
  );
}
