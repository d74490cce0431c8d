// Values that change at every key (a draft): stored once the changes pause, not at each of them,
// since each store writes the whole value to local storage and to its copy. What waits is stored
// at once when the window loses focus, the page is hidden or goes away, the app quits, or a caller
// says so (the conversation changes, the text is sent), so a kill loses at most the last moment
// of typing, and a quit nothing that a page still answering could store.
import { beforeQuit } from '../bridge';
import { copiesWritten } from './kept-copy';
import { keepValue, readKept } from './kept-values';

export const pauseMs = 400;

const waiting = new Map<string, { value: string | null; timer: ReturnType<typeof setTimeout> }>();

function storeNow(key: string): void {
  const entry = waiting.get(key);
  if (!entry) return;
  waiting.delete(key);
  clearTimeout(entry.timer);
  keepValue(key, entry.value);
}

// Stores what waits under `key`, or everything that waits.
export function keepWaitingNow(key?: string): void {
  for (const waitingKey of key === undefined ? [...waiting.keys()] : [key]) storeNow(waitingKey);
}

// Writers that hold changes of their own for a while (a record saved on a timer).
const holders = new Set<() => Promise<unknown>>();

// Has `store` run, with what waits here, whenever everything is stored at once; answers the
// function that takes it away.
export function storeWithWaiting(store: () => Promise<unknown>): () => void {
  holders.add(store);
  return () => holders.delete(store);
}

// Stores everything that waits, here and in the writers that hold changes of their own; settles
// once local storage and its copy are written, or have failed.
export async function storeAllNow(): Promise<void> {
  keepWaitingNow();
  await Promise.allSettled([...holders].map((store) => Promise.resolve().then(store)));
  await copiesWritten();
}

if (typeof window !== 'undefined') {
  const storeAll = () => void storeAllNow();
  window.addEventListener('blur', storeAll);
  window.addEventListener('pagehide', storeAll);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') storeAll();
  });
  beforeQuit(storeAllNow);
}

// Stores `value` under `key` (null removes it) once `key` has had no change for `pauseMs`.
export function keepAfterPause(key: string, value: string | null): void {
  const entry = waiting.get(key);
  if (entry) clearTimeout(entry.timer);
  waiting.set(key, { value, timer: setTimeout(() => storeNow(key), pauseMs) });
}

// Stores `value` under `key` at once, in place of any change still waiting for it.
export function keepAtOnce(key: string, value: string | null): void {
  const entry = waiting.get(key);
  if (entry) {
    clearTimeout(entry.timer);
    waiting.delete(key);
  }
  keepValue(key, value);
}

// The value as it will be stored: a change still waiting, else what storage holds.
export function readKeptOrWaiting(key: string): string | null {
  const entry = waiting.get(key);
  return entry ? entry.value : readKept(key);
}
