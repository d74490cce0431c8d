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

// Changes not yet copied, newest value per key (null: removed); they go in one transaction a task.
const pending = new Map<string, string | null>();
let flushing: Promise<void> | null = null;

async function flush(onFailure: () => void): Promise<void> {
  await new Promise((next) => setTimeout(next, 0));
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

// Makes local storage and its copy the same: every copied value local storage lacks is put back,
// and what it holds that the copy lacks or holds otherwise (written before there was a copy) is
// copied. Then checks that the copy can be written. `sound` is false when the copy could not be
// read or written: storage is failing; `restored` when local storage was empty and the copy was not.
export async function restoreCopies(storage: Storage): Promise<{ sound: boolean; restored: boolean }> {
  const idb = factory();
  if (idb === null) return { sound: true, restored: false };
  let restored = false;
  try {
    const store = (await database(idb)).transaction(copyStore, 'readwrite').objectStore(copyStore);
    const [keys, values] = await Promise.all([settledRequest(store.getAllKeys()), settledRequest(store.getAll())]);
    const copied = new Map<string, unknown>();
    restored = storage.length === 0 && keys.some((key) => key !== probeKey);
    keys.forEach((key, k) => {
      if (typeof key !== 'string' || key === probeKey || typeof values[k] !== 'string') return;
      copied.set(key, values[k]);
      if (storage.getItem(key) === null) storage.setItem(key, values[k] as string);
    });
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
