// Values that change at every key (a draft): stored once the changes pause, not at each of them,
// since each store writes the whole value to local storage and to its copy. Typing that never
// pauses is still stored at most `longestWaitMs` after its first change that waits. What waits is
// stored at once when the window loses focus, the page is hidden or goes away, the app quits, or a
// caller says so (the conversation changes, the text is sent), so a kill loses at most about a
// second of typing, and a quit nothing that a page still answering could store.
import { beforeQuit } from '../bridge';
import { copiesWritten } from './kept-copy';
import { keepValue, readKept } from './kept-values';

export const pauseMs = 400;
export const longestWaitMs = 1000;

type Timer = ReturnType<typeof setTimeout>;
// `pause` starts again at each change; `longest` runs from the first change not yet stored.
const waiting = new Map<string, { value: string | null; pause: Timer; longest: Timer }>();

// Takes what waits under `key` out of the queue, its timers stopped.
function takeWaiting(key: string): { value: string | null } | undefined {
  const entry = waiting.get(key);
  if (!entry) return undefined;
  waiting.delete(key);
  clearTimeout(entry.pause);
  clearTimeout(entry.longest);
  return entry;
}

function storeNow(key: string): void {
  const entry = takeWaiting(key);
  if (entry) keepValue(key, entry.value);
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

// Stores `value` under `key` (null removes it) once `key` has had no change for `pauseMs`, or
// `longestWaitMs` after the first change since it was last stored, whichever comes first.
export function keepAfterPause(key: string, value: string | null): void {
  const entry = waiting.get(key);
  if (entry) clearTimeout(entry.pause);
  const pause = setTimeout(() => storeNow(key), pauseMs);
  waiting.set(key, { value, pause, longest: entry?.longest ?? setTimeout(() => storeNow(key), longestWaitMs) });
}

// Stores `value` under `key` at once, in place of any change still waiting for it.
export function keepAtOnce(key: string, value: string | null): void {
  takeWaiting(key);
  keepValue(key, value);
}

// The value as it will be stored: a change still waiting, else what storage holds.
export function readKeptOrWaiting(key: string): string | null {
  const entry = waiting.get(key);
  return entry ? entry.value : readKept(key);
}
