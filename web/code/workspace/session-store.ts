// Where session records live: IndexedDB, in chunks of items and messages, so that a save writes
// only the chunks that changed since the last one (a growing thread changes its last chunk) and
// the page's thread copies little; the record worker writes them, so the page only hands over
// their JSON texts. Local storage held whole records before (about 5 MB for the
// whole app, each save a synchronous write of everything): a record still there is read from it
// and moved over the first time it is loaded.
import { nextTask } from '../../app/next-task';
import type { AgentMessage } from '../../agent/types';
import { committed, settledRequest } from '../../app/storage/idb-requests';
import { asideKey, asideMark, keepValue } from '../../app/storage/kept-values';
import { reportDamagedValue } from '../../app/storage/storage-notices';
import { toast } from '../../app/ui/toast';
import { databaseOpener, storeName } from './record-database';
import { listRange, lists, recordWrite, type Chunk, type RecordAbout, type RecordHead, type StoredList, type StoredRecord } from './record-layout';
import { pageWriter, type SaveCost } from './record-writer';
import {
  droppedItemAttempts,
  firstChanged,
  fromJson,
  jsonText,
  measureList,
  noLengths,
  parseSavedSession,
  recordText,
  savedSessionOf,
  storeDroppingItems,
  type ListLengths,
  type SavedSession,
} from './saved-session';
import type { ThreadItem } from './thread-items';

interface RecordBackend {
  load(key: string): Promise<SavedSession | null>;
  // Stores the thread's items but the first `dropped`, and the whole conversation.
  write(key: string, items: readonly ThreadItem[], dropped: number, messages: readonly AgentMessage[], at: number, cost: SaveCost): Promise<void>;
  remove(key: string): Promise<void>;
  // Lets go of what this page keeps of the record to plan its next write.
  release?(key: string): void;
  // Takes over the record local storage holds as `text`, off the page's thread, and reads it back.
  move?(key: string, text: string): Promise<SavedSession | null>;
  // The heads of the records whose keys begin with `prefix`, those that can be read.
  heads(prefix: string): Promise<SessionHead[]>;
}

export interface SessionHead {
  key: string;
  head: RecordHead;
}

// What each record's head says of its session, as the session list last named it.
const abouts = new Map<string, RecordAbout>();
export function describeSession(key: string, about: RecordAbout): void {
  abouts.set(key, about);
}

function parsedHead(text: unknown): RecordHead | null {
  if (typeof text !== 'string') return null;
  try {
    const head = JSON.parse(text) as unknown;
    return head && typeof head === 'object' ? (head as RecordHead) : null;
  } catch {
    return null;
  }
}

// How long one task may spend on a save before it lets the page have its turn.
const sliceMs = 4;
// Makes the JSON text of the values from `from` on a slice at a time, so a first save of a long
// thread, whose texts are all new, never holds the page for long.
async function serialiseInSlices(values: readonly object[], from: number, cost: SaveCost): Promise<void> {
  let sliceStart = performance.now();
  for (let k = from; k < values.length; k++) {
    jsonText(values[k]);
    if (performance.now() - sliceStart > sliceMs) {
      cost.ms += performance.now() - sliceStart;
      await nextTask();
      sliceStart = performance.now();
    }
  }
  cost.ms += performance.now() - sliceStart;
}

function readList(key: string, texts: string[][], starts: number[] | number | undefined): StoredList {
  const whole = Array.isArray(starts);
  if (texts.length !== (whole ? starts.length : starts)) throw new Error(`registo incompleto: ${key}`);
  let next = 0;
  const chunks = texts.map((chunk, k): Chunk => {
    const start = whole ? starts[k] : next;
    next += chunk.length;
    return { start, values: chunk.map((text) => fromJson(text)) };
  });
  return { chunks, whole };
}

const listValues = (list: StoredList) => list.chunks.flatMap((chunk) => chunk.values);

// Moves a record's head and chunks under a key of their own, in one transaction.
async function setRecordAside(database: IDBDatabase, key: string): Promise<void> {
  const store = database.transaction(storeName, 'readwrite').objectStore(storeName);
  const range = IDBKeyRange.bound(key, `${key}#\uffff`);
  const [keys, values] = await Promise.all([settledRequest(store.getAllKeys(range)), settledRequest(store.getAll(range))]);
  const aside = asideKey(key, Date.now());
  keys.forEach((where, k) => {
    if (typeof where !== 'string' || (where !== key && !where.startsWith(`${key}#`))) return;
    store.put(values[k], aside + where.slice(key.length));
    store.delete(where);
  });
  await committed(store.transaction);
}

export const recordsRemadeText =
  'A base de dados das sessões de código neste computador estava danificada e não abriu: ficou guardada à parte, tal como estava, e foi criada uma nova. As sessões continuam na lista, mas o que tinham antes não pôde ser lido.';

function indexedBackend(factory: IDBFactory): RecordBackend {
  const database = databaseOpener(factory, () => toast.error(recordsRemadeText));
  const writer = pageWriter(database);
  const stored = new Map<string, StoredRecord>();
  let writing: Promise<void> = Promise.resolve();
  // A write that fails leaves storage as it was, and so what this page knows of it.
  const writeRecord: RecordBackend['write'] = async (key, items, dropped, messages, at, cost) => {
    const planStart = performance.now();
    const { write, after } = recordWrite(key, stored.get(key), items, dropped, messages, at, abouts.get(key));
    cost.ms += performance.now() - planStart;
    await writer.write(write, cost);
    stored.set(key, after);
  };

  const backend: RecordBackend = {
    async load(key) {
      const store = (await database()).transaction(storeName).objectStore(storeName);
      const [head, ...chunks] = await Promise.all([
        settledRequest(store.get(key)),
        ...lists.map((list) => settledRequest(store.getAll(IDBKeyRange.bound(...listRange(key, list))))),
      ]);
      if (typeof head !== 'string') return null;
      try {
        const index = JSON.parse(head) as RecordHead;
        const [items, messages] = lists.map((list, k) => readList(key, chunks[k] as string[][], index[list]));
        stored.set(key, { base: index.from ?? 0, items, messages });
        return savedSessionOf({ items: listValues(items) as ThreadItem[], messages: listValues(messages) as AgentMessage[], at: index.at });
      } catch {
        // Unreadable: moved aside whole, so the session's next save cannot overwrite it.
        await setRecordAside(await database(), key);
        reportDamagedValue();
        return null;
      }
    },
    // One write at a time, each planned against what the one before it left.
    write(key, items, dropped, messages, at, cost) {
      const next = writing.then(() => writeRecord(key, items, dropped, messages, at, cost));
      writing = next.catch(() => {});
      return next;
    },
    release(key) {
      stored.delete(key);
    },
    async remove(key) {
      const store = (await database()).transaction(storeName, 'readwrite').objectStore(storeName);
      stored.delete(key);
      store.delete(key);
      for (const list of lists) store.delete(IDBKeyRange.bound(...listRange(key, list)));
      await committed(store.transaction);
    },
    async move(key, text) {
      await writer.move(key, text);
      return backend.load(key);
    },
    async heads(prefix) {
      const store = (await database()).transaction(storeName).objectStore(storeName);
      // A record's chunks sit under its key and a "#": only the heads are read, and none set aside.
      const keys = (await settledRequest(store.getAllKeys(IDBKeyRange.bound(prefix, `${prefix}\uffff`)))).filter(
        (key): key is string => typeof key === 'string' && !key.includes('#', prefix.length) && !key.includes(asideMark, prefix.length),
      );
      const texts = await Promise.all(keys.map((key) => settledRequest(store.get(key))));
      return keys.flatMap((key, k) => {
        const head = parsedHead(texts[k]);
        return head ? [{ key, head }] : [];
      });
    },
  };
  return backend;
}

const localBackend: RecordBackend = {
  load: async (key) => parseSavedSession(localStorage.getItem(key)),
  write: async (key, items, dropped, messages, at, cost) => {
    const start = performance.now();
    localStorage.setItem(key, recordText(items.slice(dropped), messages, at));
    cost.ms += performance.now() - start;
  },
  remove: async (key) => localStorage.removeItem(key),
  // Whole records in local storage do not name their folder.
  heads: async () => [],
};

let backend: RecordBackend | null = null;
// Pages without IndexedDB (the unit tests' document) keep records in local storage.
function records(): RecordBackend {
  backend ??= typeof indexedDB === 'undefined' ? localBackend : indexedBackend(indexedDB);
  return backend;
}

// The saves still being made, by record: a record read meanwhile would miss them.
const pendingSaves = new Map<string, Promise<unknown>>();

// Holds reads of the record until `save` is over; saves of one record are made in order, so the
// last one given is the one to wait for.
export function savingSession(key: string, save: Promise<unknown>): void {
  const done = save.catch(() => {});
  pendingSaves.set(key, done);
  void done.then(() => {
    if (pendingSaves.get(key) === done) pendingSaves.delete(key);
  });
}

// The session's record, or null when there is none or it cannot be read.
export async function loadSavedSession(key: string): Promise<SavedSession | null> {
  await pendingSaves.get(key);
  const store = records();
  let saved: SavedSession | null = null;
  try {
    saved = await store.load(key);
  } catch {
    // Unreadable: what local storage may still hold is better than nothing.
  }
  if (saved === null && store !== localBackend) {
    const text = localStorage.getItem(key);
    if (text === null) return null;
    saved = (await store.move?.(key, text).catch(() => null)) ?? null;
    if (saved !== null) {
      keepValue(key, null);
      return saved;
    }
    // No worker took it over: the page reads and stores it itself.
    saved = parseSavedSession(text);
    if (saved !== null) {
      const { items, messages, at } = saved;
      void saveSession(key, items, messages, at).then((stored) => stored && keepValue(key, null));
    }
  }
  return saved;
}

// The JSON lengths of each record's lists as last saved, so a save measures only what changed.
const lengthsOf = new Map<string, Record<'items' | 'messages', ListLengths>>();

// Stores the record, dropping old items while it is too long or the storage refuses it, but never
// the last `newest`. False when not even the conversation alone (with those) could be stored.
// `cost` gathers the time the save held the page's thread, over all its tasks. Only the values
// that changed since the record's last save are measured and made into text.
export async function saveSession(
  key: string,
  items: readonly ThreadItem[],
  messages: readonly AgentMessage[],
  at = Date.now(),
  cost: SaveCost = { ms: 0 },
  newest = 0,
): Promise<boolean> {
  let lengths = lengthsOf.get(key);
  if (!lengths) lengthsOf.set(key, (lengths = { items: noLengths(), messages: noLengths() }));
  // What fits is measured on the JSON texts: they are made first, without holding the page.
  await serialiseInSlices(items, firstChanged(lengths.items, items), cost);
  await serialiseInSlices(messages, firstChanged(lengths.messages, messages), cost);
  const measureStart = performance.now();
  measureList(lengths.items, items);
  measureList(lengths.messages, messages);
  const attempts = droppedItemAttempts(lengths.items, lengths.messages);
  cost.ms += performance.now() - measureStart;
  return storeDroppingItems(items, messages, (dropped) => records().write(key, items, dropped, messages, at, cost), newest, attempts);
}

// The session's workspace went: what this page kept of its record to plan the next save goes too,
// once the saves being made are over. The next load reads it again.
export function releaseSavedSession(key: string): void {
  void (pendingSaves.get(key) ?? Promise.resolve()).then(() => {
    if (pendingSaves.has(key)) return;
    lengthsOf.delete(key);
    records().release?.(key);
  });
}

// The heads of the stored records whose keys begin with `prefix`; none when they cannot be read.
export async function savedSessionHeads(prefix: string): Promise<SessionHead[]> {
  try {
    return await records().heads(prefix);
  } catch {
    return [];
  }
}

export function removeSavedSession(key: string): void {
  lengthsOf.delete(key);
  void records().remove(key).catch(() => {});
  if (records() !== localBackend) keepValue(key, null);
}
