// A copy in IndexedDB of every value the app keeps in local storage. The engine keeps local
// storage in a database of its own that it may throw away when it cannot open it (a full disk
// did so): the values then come back from this copy at the next start.
import { storageNative } from '../native';
import { committed, databaseOpener, settledRequest } from './idb-requests';

export const copyDatabase = 'vebochat-guardado';
const copyStore = 'valores';
// Written at each start, so a disk that takes nothing is known before the user does anything.
export const probeKey = 'vebochat.sonda';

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
  flushing = null;
  try {
    const store = (await database(factory()!)).transaction(copyStore, 'readwrite').objectStore(copyStore);
    for (const [key, value] of changes) {
      if (value === null) store.delete(key);
      else store.put(value, key);
    }
    await committed(store.transaction);
  } catch {
    onFailure();
  }
}

// Copies being written, until each is written or has failed.
const writing = new Set<Promise<void>>();

// Copies a kept value (null: its removal); `onFailure` when the copy could not be written.
export function copyValue(key: string, value: string | null, onFailure: () => void): Promise<void> {
  if (factory() === null) return Promise.resolve();
  pending.set(key, value);
  if (!flushing) {
    const started = flush(onFailure);
    writing.add(started);
    void started.finally(() => writing.delete(started));
    flushing = started;
  }
  return flushing;
}

// Settles once every copy asked for so far is written or has failed.
export async function copiesWritten(): Promise<void> {
  await Promise.allSettled([...writing]);
}

// The copy's values; null when it cannot be opened or read (damaged, or storage failing).
export async function readCopy(): Promise<Map<string, string> | null> {
  const idb = factory();
  if (idb === null) return new Map();
  try {
    const store = (await database(idb)).transaction(copyStore, 'readonly').objectStore(copyStore);
    const [keys, values] = await Promise.all([settledRequest(store.getAllKeys()), settledRequest(store.getAll())]);
    const copied = new Map<string, string>();
    keys.forEach((key, k) => {
      if (typeof key === 'string' && key !== probeKey && typeof values[k] === 'string') copied.set(key, values[k] as string);
    });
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

// With local storage shown to keep what is written: when it came back empty while the copy holds
// values, it lost them all (the engine threw its database away) and they are put back. Otherwise
// what local storage holds that the copy lacks or holds otherwise (written before there was a
// copy, or when the copy refused it) is copied. Then checks that the copy can be written.
// `sound` is false when the copy could not be written; `restored` when it filled local storage.
export async function syncCopy(storage: Storage, copied: Map<string, string>): Promise<{ sound: boolean; restored: boolean }> {
  const idb = factory();
  if (idb === null) return { sound: true, restored: false };
  const restored = storage.length === 0 && copied.size > 0;
  if (restored) for (const [key, value] of copied) storage.setItem(key, value);
  try {
    const store = (await database(idb)).transaction(copyStore, 'readwrite').objectStore(copyStore);
    for (let k = 0; k < storage.length; k++) {
      const key = storage.key(k);
      const value = key === null ? null : storage.getItem(key);
      if (key === null || value === null || key === probeKey || value.length > copiedAtStartLimit) continue;
      if (copied.get(key) !== value) store.put(value, key);
    }
    store.put(String(Date.now()), probeKey);
    await committed(store.transaction);
    return { sound: true, restored };
  } catch {
    return { sound: false, restored };
  }
}
