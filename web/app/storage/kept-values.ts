// The values the app keeps on this computer (lists, drafts, preferences, the theme): read from
// local storage, which the page reads at once, and written there and to a copy in IndexedDB. A
// write is checked where its failure shows: a throw, a value that does not read back (a full
// disk stores nothing and throws nothing), or the copy's transaction failing. A failure is told
// once, and the page goes on with what it holds.
import { copyValue, restoreCopies } from './kept-copy';
import { reportDamagedValue, reportRestored, reportStorageAtStart, reportWriteFailure } from './storage-notices';

export function readKept(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

// Stores `value` under `key` (null removes it). False, and told, when storage refused it.
export function keepValue(key: string, value: string | null): boolean {
  let stored = false;
  try {
    if (value === null) localStorage.removeItem(key);
    else localStorage.setItem(key, value);
    stored = localStorage.getItem(key) === value;
  } catch {
    // refused: told below
  }
  void copyValue(key, value, reportWriteFailure);
  if (!stored) reportWriteFailure();
  return stored;
}

export const keepJson = (key: string, value: unknown) => keepValue(key, JSON.stringify(value));

// A stored JSON value as read: none, its value, or damaged (its text set aside).
export type KeptJson = { state: 'missing' } | { state: 'read'; value: unknown } | { state: 'damaged' };

// Where a value that cannot be read is kept: its own key, marked, with the time it was set aside.
export const asideMark = '.danificado-';
export const asideKey = (key: string, at: number) => `${key}${asideMark}${at}`;

// Reads a JSON value. One that does not parse is moved aside, under a key of its own, so a later
// write cannot overwrite what may still be recovered from it, and the user is told.
export function readKeptJson(key: string): KeptJson {
  const text = readKept(key);
  if (text === null) return { state: 'missing' };
  try {
    return { state: 'read', value: JSON.parse(text) as unknown };
  } catch {
    setAside(key, text);
    return { state: 'damaged' };
  }
}

// Moves a value that cannot be used aside; the original goes only once the aside copy is stored.
export function setAside(key: string, text: string): void {
  if (keepValue(asideKey(key, Date.now()), text)) keepValue(key, null);
  reportDamagedValue();
}

// A stored JSON object; null when there is none or it cannot be read.
export function readKeptObject(key: string): Record<string, unknown> | null {
  const read = readKeptJson(key);
  if (read.state !== 'read') return null;
  const { value } = read;
  return value && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
}

// A stored JSON list; empty when there is none or it cannot be read.
export function readKeptList(key: string): unknown[] {
  const read = readKeptJson(key);
  return read.state === 'read' && Array.isArray(read.value) ? read.value : [];
}

// At start, before anything reads a kept value: what local storage lost comes back from the copy,
// and a storage that cannot be read or written, or lost what it held, is told at once. Never
// waits longer than `limitMs`.
export async function restoreKeptValues(limitMs = 3000): Promise<void> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<{ sound: boolean; restored: boolean }>((done) => {
    timer = setTimeout(() => done({ sound: false, restored: false }), limitMs);
  });
  let outcome = { sound: false, restored: false };
  try {
    outcome = await Promise.race([restoreCopies(localStorage), late]);
    outcome.sound &&= probeLocalStorage();
  } catch {
    outcome.sound = false;
  } finally {
    clearTimeout(timer);
  }
  if (!outcome.sound) reportStorageAtStart();
  else if (outcome.restored) reportRestored();
}

function probeLocalStorage(): boolean {
  const key = 'vebochat.sonda';
  const value = String(Date.now());
  localStorage.setItem(key, value);
  const readBack = localStorage.getItem(key) === value;
  localStorage.removeItem(key);
  return readBack;
}
