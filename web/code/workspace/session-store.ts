// Where session records live: IndexedDB, in chunks of items and messages, so that a save writes
// only the chunks that changed since the last one (a growing thread changes its last chunk) and
// the page's thread copies little. Local storage held whole records before (about 5 MB for the
// whole app, each save a synchronous write of everything): a record still there is read from it
// and moved over the first time it is loaded.
import { nextTask } from '../../app/next-task';
import type { AgentMessage } from '../../agent/types';
import { fromJson, jsonText, keptItemAttempts, parseSavedSession, recordText, savedSessionOf, type SavedSession } from './saved-session';
import type { ThreadItem } from './thread-items';

export interface SaveCost {
  ms: number;
}

interface RecordBackend {
  load(key: string): Promise<SavedSession | null>;
  write(key: string, items: readonly ThreadItem[], messages: readonly AgentMessage[], at: number, cost: SaveCost): Promise<void>;
  remove(key: string): Promise<void>;
}

const databaseName = 'vebocode';
const storeName = 'sessoes';
const chunkLength = 50;

function settledRequest<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((done, fail) => {
    request.onsuccess = () => done(request.result);
    request.onerror = () => fail(request.error);
  });
}

function committed(transaction: IDBTransaction): Promise<void> {
  return new Promise((done, fail) => {
    transaction.oncomplete = () => done();
    transaction.onerror = () => fail(transaction.error);
    transaction.onabort = () => fail(transaction.error ?? new DOMException('Gravação interrompida', 'AbortError'));
  });
}

function abandon(transaction: IDBTransaction): void {
  try {
    transaction.abort();
  } catch {
    // Already over, and so already failed.
  }
}

type ListName = 'items' | 'messages';
const lists: ListName[] = ['items', 'messages'];
// The record's key holds its time and chunk counts; each chunk, under the record's key, "#", the
// list's letter and its zero-padded number, holds the JSON texts of its values.
const chunkKey = (key: string, list: ListName, k: number) => `${key}#${list[0]}${String(k).padStart(6, '0')}`;
const chunkRange = (key: string, list: ListName, from = 0) => IDBKeyRange.bound(chunkKey(key, list, from), `${key}#${list[0]}\uffff`);

// A chunk also ends before it passes this many characters of JSON: a larger value costs the page
// far more to hand to IndexedDB (the engine moves it through a blob), and many small puts can be
// spread over several tasks. Where chunks end depends only on what comes before, so a growing
// thread changes only its last chunk.
const chunkCharacters = 16_000;

function chunksOf<T extends object>(values: readonly T[]): T[][] {
  const chunks: T[][] = [];
  let size = Infinity;
  for (const value of values) {
    const length = jsonText(value).length;
    if (chunks.length === 0 || chunks[chunks.length - 1].length === chunkLength || size + length > chunkCharacters) {
      chunks.push([]);
      size = 0;
    }
    chunks[chunks.length - 1].push(value);
    size += length;
  }
  return chunks;
}

// How long one task may spend on a save before it lets the page have its turn.
const sliceMs = 4;
// Makes the JSON text of every value a slice at a time, so a first save of a long thread, whose
// texts are all new, never holds the page for long.
async function serialiseInSlices(values: readonly object[], cost: SaveCost): Promise<void> {
  let sliceStart = performance.now();
  for (const value of values) {
    jsonText(value);
    if (performance.now() - sliceStart > sliceMs) {
      cost.ms += performance.now() - sliceStart;
      await nextTask();
      sliceStart = performance.now();
    }
  }
  cost.ms += performance.now() - sliceStart;
}

const sameChunk = (before: readonly object[] | undefined, chunk: readonly object[]) =>
  before !== undefined && before.length === chunk.length && chunk.every((value, k) => value === before[k]);

type Chunks = Record<ListName, object[][]>;

function indexedBackend(factory: IDBFactory): RecordBackend {
  let opened: Promise<IDBDatabase> | null = null;
  const database = () => {
    if (!opened) {
      const request = factory.open(databaseName, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(storeName);
      opened = settledRequest(request);
      // A failed open is tried again on the next use.
      opened.catch(() => {
        opened = null;
      });
    }
    return opened;
  };
  // What each record's chunks hold in storage, as far as this page wrote or read them.
  const stored = new Map<string, Chunks>();

  return {
    async load(key) {
      const store = (await database()).transaction(storeName).objectStore(storeName);
      const [head, ...chunks] = await Promise.all([
        settledRequest(store.get(key)),
        ...lists.map((list) => settledRequest(store.getAll(chunkRange(key, list)))),
      ]);
      if (typeof head !== 'string') return null;
      const counts = JSON.parse(head) as { at?: number } & Partial<Record<ListName, number>>;
      const read = {} as Chunks;
      lists.forEach((list, k) => {
        const texts = chunks[k] as string[][];
        if (texts.length !== counts[list]) throw new Error(`registo incompleto: ${key}`);
        read[list] = texts.map((chunk) => chunk.map((text) => fromJson(text)));
      });
      stored.set(key, read);
      return savedSessionOf({ items: read.items.flat() as ThreadItem[], messages: read.messages.flat() as AgentMessage[], at: counts.at });
    },
    async write(key, items, messages, at, cost) {
      await serialiseInSlices([...items, ...messages], cost);
      const store = (await database()).transaction(storeName, 'readwrite').objectStore(storeName);
      const before = stored.get(key);
      stored.delete(key);
      const next: Chunks = { items: chunksOf(items), messages: chunksOf(messages) };
      const puts: [object[], string][] = [];
      for (const list of lists) {
        next[list].forEach((chunk, k) => {
          if (!sameChunk(before?.[list][k], chunk)) puts.push([chunk, chunkKey(key, list, k)]);
        });
      }
      const done = committed(store.transaction);
      // One transaction, so the record changes whole or not at all. Its puts go a slice at a time:
      // each slice is issued from the success of the last put before it, which keeps the
      // transaction open; the index that names the chunks goes last.
      const putSlice = () => {
        try {
          const sliceStart = performance.now();
          while (puts.length > 0) {
            const [chunk, where] = puts.shift()!;
            const request = store.put(chunk.map(jsonText), where);
            if (puts.length > 0 && performance.now() - sliceStart > sliceMs) {
              request.onsuccess = putSlice;
              cost.ms += performance.now() - sliceStart;
              return;
            }
          }
          for (const list of lists) {
            if (!before || before[list].length > next[list].length) store.delete(chunkRange(key, list, next[list].length));
          }
          store.put(JSON.stringify({ at, items: next.items.length, messages: next.messages.length }), key);
          cost.ms += performance.now() - sliceStart;
        } catch {
          // Refused: nothing of a half-made record may land.
          abandon(store.transaction);
        }
      };
      putSlice();
      await done;
      stored.set(key, next);
    },
    async remove(key) {
      const store = (await database()).transaction(storeName, 'readwrite').objectStore(storeName);
      stored.delete(key);
      store.delete(key);
      for (const list of lists) store.delete(chunkRange(key, list));
      await committed(store.transaction);
    },
  };
}

const localBackend: RecordBackend = {
  load: async (key) => parseSavedSession(localStorage.getItem(key)),
  write: async (key, items, messages, at, cost) => {
    const start = performance.now();
    localStorage.setItem(key, recordText(items, messages, at));
    cost.ms += performance.now() - start;
  },
  remove: async (key) => localStorage.removeItem(key),
};

let backend: RecordBackend | null = null;
// Pages without IndexedDB (the unit tests' document) keep records in local storage.
function records(): RecordBackend {
  backend ??= typeof indexedDB === 'undefined' ? localBackend : indexedBackend(indexedDB);
  return backend;
}

// The session's record, or null when there is none or it cannot be read.
export async function loadSavedSession(key: string): Promise<SavedSession | null> {
  const store = records();
  let saved: SavedSession | null = null;
  try {
    saved = await store.load(key);
  } catch {
    // Unreadable: what local storage may still hold is better than nothing.
  }
  if (saved === null && store !== localBackend) {
    saved = await localBackend.load(key);
    if (saved !== null) {
      const { items, messages, at } = saved;
      void store.write(key, items, messages, at, { ms: 0 }).then(
        () => localStorage.removeItem(key),
        () => {},
      );
    }
  }
  return saved;
}

// Stores the record, dropping old items while it is too long or the storage refuses it. False
// when not even the conversation alone could be stored.
// `cost` gathers the time the save held the page's thread, over all its tasks.
export async function saveSession(
  key: string,
  items: readonly ThreadItem[],
  messages: readonly AgentMessage[],
  at = Date.now(),
  cost: SaveCost = { ms: 0 },
): Promise<boolean> {
  // What fits is measured on the JSON texts: they are made first, without holding the page.
  await serialiseInSlices([...items, ...messages], cost);
  for (const kept of keptItemAttempts(items, messages)) {
    try {
      await records().write(key, kept, messages, at, cost);
      return true;
    } catch {
      // Refused: the next attempt is smaller.
    }
  }
  return false;
}

export function removeSavedSession(key: string): void {
  void records().remove(key).catch(() => {});
  if (records() !== localBackend) localStorage.removeItem(key);
}
