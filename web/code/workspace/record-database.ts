// The session records' database, as the page and the record worker both use it.
import { committed, databaseOpener as openDatabase } from '../../app/storage/idb-requests';

export const databaseName = 'vebocode';
export const storeName = 'sessoes';

// One record's change, made whole or not at all. Each put holds a chunk's JSON texts joined by
// newlines (JSON text never holds a raw newline), one string being the cheapest to hand over.
export interface RecordWrite {
  key: string;
  // Key ranges emptied first: the chunks of a record whose stored form this page does not know.
  clear: [string, string][];
  deletes: string[];
  puts: [string, string][];
  head: string;
}

export const databaseOpener = (factory: IDBFactory) => openDatabase(factory, databaseName, storeName);

// How long one task may spend issuing puts before it lets its thread have a turn.
const sliceMs = 4;

// Writes the record in one transaction, so it changes whole or not at all. The puts go a slice at
// a time: each slice is issued from the success of the last put before it, which keeps the
// transaction open; the index that names the chunks goes last. `cost` gathers the time spent.
export async function applyWrite(database: IDBDatabase, write: RecordWrite, cost: { ms: number } = { ms: 0 }): Promise<void> {
  const store = database.transaction(storeName, 'readwrite').objectStore(storeName);
  const done = committed(store.transaction);
  for (const [lower, upper] of write.clear) store.delete(IDBKeyRange.bound(lower, upper));
  for (const where of write.deletes) store.delete(where);
  const puts = write.puts.slice();
  const putSlice = () => {
    const sliceStart = performance.now();
    try {
      while (puts.length > 0) {
        const [where, texts] = puts.shift()!;
        const request = store.put(texts.split('\n'), where);
        if (puts.length > 0 && performance.now() - sliceStart > sliceMs) {
          request.onsuccess = putSlice;
          return;
        }
      }
      store.put(write.head, write.key);
    } catch {
      // Refused: nothing of a half-made record may land.
      try {
        store.transaction.abort();
      } catch {
        // Already over, and so already failed.
      }
    } finally {
      cost.ms += performance.now() - sliceStart;
    }
  };
  putSlice();
  await done;
}
