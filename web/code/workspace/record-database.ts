// The session records' database, as the page and the record worker both use it.
import { committed, settledRequest } from '../../app/storage/idb-requests';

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

// A database the engine cannot open (its file damaged on disk) is left as it is, under its name,
// and the records go on in a new one: "vebocode", then "vebocode-2", "vebocode-3"… The newest
// the engine lists is the one in use; a damaged one is no longer listed, so the next names are
// tried in turn until one opens, within a bound.
const generationsTried = 8;
export const generationName = (generation: number) => (generation === 1 ? databaseName : `${databaseName}-${generation}`);

function generationOf(name: string | undefined): number {
  if (name === databaseName) return 1;
  const match = /^vebocode-([1-9]\d{0,5})$/.exec(name ?? '');
  return match ? Number(match[1]) : 0;
}

function openGeneration(factory: IDBFactory, generation: number): Promise<IDBDatabase> {
  const request = factory.open(generationName(generation), 1);
  request.onupgradeneeded = () => request.result.createObjectStore(storeName);
  return settledRequest(request);
}

async function openNewest(factory: IDBFactory, onRemade?: () => void): Promise<IDBDatabase> {
  const listed = (await factory.databases?.().catch(() => [])) ?? [];
  const newest = Math.max(1, ...listed.map((database) => generationOf(database.name)));
  let failure: unknown = null;
  for (let generation = newest; generation < newest + generationsTried; generation++) {
    try {
      const database = await openGeneration(factory, generation);
      if (failure !== null) onRemade?.();
      return database;
    } catch (error) {
      failure ??= error;
    }
  }
  throw failure;
}

// Opens the records' database once; a failed open is tried again on the next use. `onRemade` is
// told when the one in use could not be opened and a new one was made in its place.
export function databaseOpener(factory: IDBFactory, onRemade?: () => void): () => Promise<IDBDatabase> {
  let opened: Promise<IDBDatabase> | null = null;
  return () => {
    if (!opened) {
      opened = openNewest(factory, onRemade);
      opened.catch(() => {
        opened = null;
      });
    }
    return opened;
  };
}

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
