// The values the app keeps on this computer (lists, drafts, preferences, the theme): read from
// local storage, which the page reads at once, and written there and to a copy in IndexedDB. A
// write is checked where its failure shows: a throw, a value that does not read back (a full
// disk stores nothing and throws nothing), or the copy's transaction failing. A failure is told
// once, and the page goes on with what it holds.
//
// Local storage that the engine cannot open (its file damaged or replaced, a read-only folder)
// still reads back a value just written, until the engine's refusal arrives and empties it. The
// start writes a marker, waits for the storage process to answer, and reads the marker again:
// when it is gone, local storage is not used for the run. Values are then served from memory,
// filled from the copy; only new values reach the copy, since a removal there may be the page
// writing the empty state it was shown. What local storage did not keep is marked in the copy as
// newer, and the next start that finds local storage working gives it back before anything is
// copied the other way: a run on the copy is never rolled back.
import { copyRemovalAhead, copyValue, probeKey, readCopy, removedAhead, setAsideCopy, syncCopy } from './kept-copy';
import {
  reportCopyFailing,
  reportCopyRebuilt,
  reportDamagedValue,
  reportNothingReadable,
  reportRestored,
  reportStorageAtStart,
  reportUnreadable,
  reportWriteFailure,
} from './storage-notices';

// Set for the run when local storage does not keep what is written.
let served: Map<string, string> | null = null;
// Whether what is served came from the copy: a removal is then the user's, not the page writing
// the empty state that storage failing showed it.
let servedFromCopy = false;

export function readKept(key: string): string | null {
  if (served) return served.get(key) ?? null;
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

// Stores `value` under `key` (null removes it). False, and told, when storage refused it.
export function keepValue(key: string, value: string | null): boolean {
  if (served) {
    if (value === null) {
      served.delete(key);
      if (servedFromCopy) void copyRemovalAhead(key, reportWriteFailure);
    } else {
      served.set(key, value);
      void copyValue(key, value, reportWriteFailure, true);
    }
    return true;
  }
  let stored = false;
  try {
    if (value === null) localStorage.removeItem(key);
    else localStorage.setItem(key, value);
    stored = localStorage.getItem(key) === value;
  } catch {
    // refused: told below
  }
  void copyValue(key, value, reportWriteFailure, !stored);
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

// How long the engine may take to refuse a write when the copy gives no round trip to wait on.
const refusalWaitMs = 300;

function entries(storage: Storage): Map<string, string> {
  const found = new Map<string, string>();
  for (let k = 0; k < storage.length; k++) {
    const key = storage.key(k);
    const value = key === null ? null : storage.getItem(key);
    if (key !== null && value !== null && key !== probeKey) found.set(key, value);
  }
  return found;
}

// Whether local storage kept the marker through the engine's answer: `roundTrip` is a request
// to the same storage process, which answers after it has answered the marker's write.
async function keepsWhatIsWritten<T>(roundTrip: Promise<T>): Promise<{ keeps: boolean; result: T }> {
  const marker = `${Date.now()}-${Math.random()}`;
  try {
    localStorage.setItem(probeKey, marker);
  } catch {
    return { keeps: false, result: await roundTrip };
  }
  const result = await roundTrip;
  if (result === null) await new Promise((r) => setTimeout(r, refusalWaitMs));
  let keeps = false;
  try {
    keeps = localStorage.getItem(probeKey) === marker;
    localStorage.removeItem(probeKey);
  } catch {
    keeps = false;
  }
  return { keeps, result };
}

// Set once the start stopped waiting: a check that answers later changes nothing.
let gaveUp = false;

async function restore(): Promise<void> {
  // Read before anything is written: once the engine refuses a write it may drop what it showed.
  const before = entries(localStorage);
  const { keeps, result } = await keepsWhatIsWritten(readCopy());
  let copied = result;
  if (gaveUp) return;
  if (!keeps) {
    // Not treated as empty: what it still reads is kept beside the copy, which wins, and nothing
    // goes from it into the copy.
    served = before;
    servedFromCopy = copied !== null;
    for (const [key, value] of copied ?? []) served.set(key, value);
    for (const key of served.keys()) if (removedAhead(key)) served.delete(key);
    if (copied === null) reportNothingReadable();
    else reportUnreadable();
    return;
  }
  let rebuilt: string | null = null;
  if (copied === null) {
    rebuilt = await setAsideCopy();
    copied = rebuilt === null ? null : await readCopy();
  }
  if (copied === null) {
    reportCopyFailing();
    return;
  }
  const outcome = await syncCopy(localStorage, copied);
  if (!outcome.sound) reportCopyFailing();
  else if (rebuilt !== null) reportCopyRebuilt(rebuilt);
  else if (outcome.restored) reportRestored();
}

// At start, before anything reads a kept value: what local storage lost comes back from the copy,
// a copy the engine cannot open is made anew, and storage that cannot be read or written is told
// at once. Never waits longer than `limitMs`.
export async function restoreKeptValues(limitMs = 3000): Promise<void> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<'late'>((done) => {
    timer = setTimeout(() => done('late'), limitMs);
  });
  try {
    if ((await Promise.race([restore(), late])) === 'late') {
      gaveUp = true;
      reportStorageAtStart();
    }
  } catch {
    reportStorageAtStart();
  } finally {
    clearTimeout(timer);
  }
}
