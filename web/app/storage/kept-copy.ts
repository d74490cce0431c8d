// A copy in IndexedDB of every value the app keeps in local storage. The engine keeps local
// storage in a database of its own that it may throw away when it cannot open it (a full disk
// did so): the values then come back from this copy at the next start.
import { committed, databaseOpener, settledRequest } from './idb-requests';

const copyDatabase = 'vebochat-guardado';
const copyStore = 'valores';
// Written at each start, so a disk that takes nothing is known before the user does anything.
const probeKey = 'vebochat.sonda';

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

// Copies a kept value (null: its removal); `onFailure` when the copy could not be written.
export function copyValue(key: string, value: string | null, onFailure: () => void): Promise<void> {
  if (factory() === null) return Promise.resolve();
  pending.set(key, value);
  flushing ??= flush(onFailure);
  return flushing;
}

// Values longer than this are not copied at start: only session records of an earlier version,
// which are moved to IndexedDB as they are opened, grow so long in local storage.
const copiedAtStartLimit = 65_536;

// Local storage that comes back empty while the copy holds values lost them all (the engine threw
// its database away): they are put back. Otherwise what local storage holds that the copy lacks
// or holds otherwise (written before there was a copy, or when the copy refused it) is copied.
// Then checks that the copy can be written. `sound` is false when the copy could not be read or
// written: storage is failing; `restored` when the copy filled an empty local storage.
export async function restoreCopies(storage: Storage): Promise<{ sound: boolean; restored: boolean }> {
  const idb = factory();
  if (idb === null) return { sound: true, restored: false };
  let restored = false;
  try {
    const store = (await database(idb)).transaction(copyStore, 'readwrite').objectStore(copyStore);
    const [keys, values] = await Promise.all([settledRequest(store.getAllKeys()), settledRequest(store.getAll())]);
    const copied = new Map<string, unknown>();
    const empty = storage.length === 0;
    keys.forEach((key, k) => {
      if (typeof key !== 'string' || key === probeKey || typeof values[k] !== 'string') return;
      copied.set(key, values[k]);
      if (empty) storage.setItem(key, values[k] as string);
    });
    restored = empty && copied.size > 0;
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
