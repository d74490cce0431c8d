// A copy in IndexedDB of every value the app keeps in local storage. The engine keeps local
// storage in a database of its own that it may throw away when it cannot open it (a full disk
// did so): the values then come back from this copy at the next start.
import { storageNative } from '../native';
import { committed, databaseOpener, settledRequest } from './idb-requests';

export const copyDatabase = 'vebochat-guardado';
const copyStore = 'valores';
// Written at each start, so a disk that takes nothing is known before the user does anything.
export const probeKey = 'vebochat.sonda';
// The keys whose newest value the copy holds and local storage does not (written while local
// storage kept nothing): each as true when written, false when removed. Kept in the copy, in the
// transaction of the values themselves, so a later start gives them to local storage before
// anything goes from local storage into the copy, whatever happened to the runs between.
const aheadKey = 'vebochat.a-frente';
const reserved = new Set([probeKey, aheadKey]);

const ahead = new Map<string, boolean>();
let aheadChanged = false;

function noteAhead(key: string, written: boolean | null): void {
  if (written === null ? !ahead.has(key) : ahead.get(key) === written) return;
  if (written === null) ahead.delete(key);
  else ahead.set(key, written);
  aheadChanged = true;
}

// The marks as they stand now, when they changed since last taken (null: none to write). Given
// back when their transaction fails.
function takeAheadMarks(): string | null | undefined {
  if (!aheadChanged) return undefined;
  aheadChanged = false;
  return ahead.size === 0 ? null : JSON.stringify(Object.fromEntries(ahead));
}

function putAhead(store: IDBObjectStore, marks: string | null | undefined): void {
  if (marks === null) store.delete(aheadKey);
  else if (marks !== undefined) store.put(marks, aheadKey);
}

function readAhead(text: unknown): void {
  ahead.clear();
  aheadChanged = false;
  let marks: unknown = null;
  try {
    marks = typeof text === 'string' ? JSON.parse(text) : null;
  } catch {
    // a damaged mark: nothing is known ahead
  }
  if (marks && typeof marks === 'object') {
    for (const [key, written] of Object.entries(marks)) if (typeof written === 'boolean') ahead.set(key, written);
  }
}

const factory = (): IDBFactory | null => (typeof indexedDB === 'undefined' ? null : indexedDB);

let opener: (() => Promise<IDBDatabase>) | null = null;
function database(idb: IDBFactory): Promise<IDBDatabase> {
  opener ??= databaseOpener(idb, copyDatabase, copyStore);
  return opener();
}

// Changes not yet copied, newest value per key (null: removed); those of one run of the page's
// code go in one transaction, asked for before the page can go away.
const pending = new Map<string, string | null>();
let flushing: Promise<void> | null = null;

async function flush(onFailure: () => void): Promise<void> {
  await Promise.resolve();
  const changes = [...pending];
  pending.clear();
  const marks = takeAheadMarks();
  flushing = null;
  try {
    const store = (await database(factory()!)).transaction(copyStore, 'readwrite').objectStore(copyStore);
    for (const [key, value] of changes) {
      if (value === null) store.delete(key);
      else store.put(value, key);
    }
    putAhead(store, marks);
    await committed(store.transaction);
  } catch {
    if (marks !== undefined) aheadChanged = true;
    onFailure();
  }
}

// Copies being written, until each is written or has failed.
const writing = new Set<Promise<void>>();

function startFlush(onFailure: () => void): Promise<void> {
  if (!flushing) {
    const started = flush(onFailure);
    writing.add(started);
    void started.finally(() => writing.delete(started));
    flushing = started;
  }
  return flushing;
}

// Copies a kept value (null: its removal); `onFailure` when the copy could not be written.
// `aheadOfStorage` when local storage did not keep it: the copy then holds the newest value.
export function copyValue(key: string, value: string | null, onFailure: () => void, aheadOfStorage = false): Promise<void> {
  if (factory() === null) return Promise.resolve();
  pending.set(key, value);
  noteAhead(key, aheadOfStorage ? value !== null : null);
  return startFlush(onFailure);
}

// A removal local storage did not keep: noted in the copy, whose value stays (the page may be
// writing the empty state it was shown), so the next start does not bring back the old value.
export function copyRemovalAhead(key: string, onFailure: () => void): Promise<void> {
  if (factory() === null) return Promise.resolve();
  noteAhead(key, false);
  return aheadChanged ? startFlush(onFailure) : Promise.resolve();
}

// Whether the copy holds a removal of `key` that local storage did not keep.
export const removedAhead = (key: string) => ahead.get(key) === false;

// Settles once every copy asked for so far is written or has failed.
export async function copiesWritten(): Promise<void> {
  await Promise.allSettled([...writing]);
}

// The copy's values; null when it cannot be opened or read (damaged, or storage failing). Also
// learns which of them are newer than local storage's.
export async function readCopy(): Promise<Map<string, string> | null> {
  const idb = factory();
  if (idb === null) return new Map();
  try {
    const store = (await database(idb)).transaction(copyStore, 'readonly').objectStore(copyStore);
    const [keys, values] = await Promise.all([settledRequest(store.getAllKeys()), settledRequest(store.getAll())]);
    const copied = new Map<string, string>();
    keys.forEach((key, k) => {
      if (typeof key === 'string' && !reserved.has(key) && typeof values[k] === 'string') copied.set(key, values[k] as string);
    });
    readAhead(values[keys.indexOf(aheadKey)]);
    return copied;
  } catch {
    return null;
  }
}

// A copy the engine cannot open on a sound disk is damaged: its files are moved aside (kept, not
// deleted: the page cannot copy them) and the next open makes the database anew. Answers where
// the damaged files went; null when nothing was moved (the native side refused: the disk is at fault).
export async function setAsideCopy(): Promise<string | null> {
  if (opener) {
    await opener().then((db) => db.close(), () => {});
    opener = null;
  }
  try {
    return await storageNative.setAsideDatabase(copyDatabase);
  } catch {
    return null;
  }
}

// Values longer than this are not copied at start: only session records of an earlier version,
// which are moved to IndexedDB as they are opened, grow so long in local storage.
const copiedAtStartLimit = 65_536;

// Gives local storage the values the copy holds newer than it; those it keeps are no longer ahead.
function giveBackAhead(storage: Storage, copied: Map<string, string>): void {
  for (const [key, written] of [...ahead]) {
    const value = written ? (copied.get(key) ?? null) : null;
    try {
      if (value === null) storage.removeItem(key);
      else storage.setItem(key, value);
      if (storage.getItem(key) === value) noteAhead(key, null);
    } catch {
      // still ahead: tried again at the next start
    }
  }
}

// With local storage shown to keep what is written: when it came back empty while the copy holds
// values, it lost them all (the engine threw its database away) and they are put back. Values the
// copy holds newer than local storage (written while it kept nothing) go to local storage. Then
// what local storage holds that the copy lacks or holds otherwise (written before there was a
// copy, or when the copy refused it) is copied, never over a value still ahead. Then checks that
// the copy can be written. `sound` is false when the copy could not be written; `restored` when
// it filled local storage.
export async function syncCopy(storage: Storage, copied: Map<string, string>): Promise<{ sound: boolean; restored: boolean }> {
  const idb = factory();
  if (idb === null) return { sound: true, restored: false };
  const restored = storage.length === 0 && copied.size > 0;
  if (restored) for (const [key, value] of copied) storage.setItem(key, value);
  giveBackAhead(storage, copied);
  const marks = takeAheadMarks();
  try {
    const store = (await database(idb)).transaction(copyStore, 'readwrite').objectStore(copyStore);
    for (let k = 0; k < storage.length; k++) {
      const key = storage.key(k);
      const value = key === null ? null : storage.getItem(key);
      if (key === null || value === null || reserved.has(key) || ahead.has(key) || value.length > copiedAtStartLimit) continue;
      if (copied.get(key) !== value) store.put(value, key);
    }
    putAhead(store, marks);
    store.put(String(Date.now()), probeKey);
    await committed(store.transaction);
    return { sound: true, restored };
  } catch {
    if (marks !== undefined) aheadChanged = true;
    return { sound: false, restored };
  }
}
