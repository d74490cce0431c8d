// How a session record lies in IndexedDB: an index under the record's key, and its items and
// messages in chunks of JSON texts beside it. A chunk is keyed by the position in the session of
// its first value, so when the oldest items give way the chunks before them are deleted whole and
// those after them stay as they are. Records of the first form numbered their chunks from 0 and
// are still read; the next save of one rewrites it whole.
import type { RecordWrite } from './record-database';
import { jsonText } from './saved-session';

export type ListName = 'items' | 'messages';
export const lists: ListName[] = ['items', 'messages'];

export interface Chunk {
  start: number;
  values: readonly object[];
}

// What one list holds in storage, as far as this page wrote or read it; `whole` is false for a
// record of the first form, whose chunks are under other keys.
export interface StoredList {
  chunks: Chunk[];
  whole: boolean;
}

const chunkLength = 50;
// A chunk also ends before it passes this many characters of JSON: a larger value costs the
// engine far more to store (it moves it through a blob).
const chunkCharacters = 16_000;

export const chunkKey = (key: string, list: ListName, start: number) => `${key}#${list[0]}${String(start).padStart(9, '0')}`;
// Both forms' chunks of a list: the first form's keys carry six digits, this form's nine.
export const listRange = (key: string, list: ListName): [string, string] => [`${key}#${list[0]}`, `${key}#${list[0]}\uffff`];

// Which session a record is, as the session list names it: the list can be made again from the
// records' heads when local storage lost it or it cannot be read.
export interface RecordAbout {
  cwd: string;
  title: string;
}

// The index: the save's time, where the kept items begin in the session, each list's chunk
// starts, and the session's folder and title. The first form held each list's chunk count
// instead; heads written before the folder was kept lack it.
export interface RecordHead extends Partial<RecordAbout> {
  at?: number;
  from?: number;
  items: number[] | number;
  messages: number[] | number;
}

export function headText(at: number, from: number, next: Record<ListName, Chunk[]>, about?: RecordAbout): string {
  return JSON.stringify({ at, from, items: next.items.map((c) => c.start), messages: next.messages.map((c) => c.start), ...about });
}

// Cuts values into chunks from `start`; where each ends depends only on what comes before it.
function chunksFrom(start: number, values: readonly object[]): Chunk[] {
  const chunks: Chunk[] = [];
  let at = start;
  let size = Infinity;
  let current: object[] = [];
  for (const value of values) {
    const length = jsonText(value).length;
    if (current.length === chunkLength || size + length > chunkCharacters) {
      if (current.length > 0) chunks.push({ start: at - current.length, values: current });
      current = [];
      size = 0;
    }
    current.push(value);
    size += length;
    at++;
  }
  if (current.length > 0) chunks.push({ start: at - current.length, values: current });
  return chunks;
}

const sameValues = (a: readonly object[], b: readonly object[]) => a.length === b.length && a.every((value, k) => value === b[k]);

export interface ListPlan {
  chunks: Chunk[];
  puts: Chunk[];
  // Starts of stored chunks that are no longer part of the record.
  gone: number[];
}

// The chunks of `values`, the first at position `start`, given what storage holds: chunks that
// hold the same values at the same place are kept; one cut by a new start becomes a chunk of its
// own; the last stored chunk is remade so it can take new values, and what follows is cut afresh.
export function planList(stored: StoredList | undefined, start: number, values: readonly object[]): ListPlan {
  const before = stored?.whole ? stored.chunks : [];
  const end = start + values.length;
  const chunks: Chunk[] = [];
  const puts: Chunk[] = [];
  let at = start;
  for (const old of before.slice(0, -1)) {
    const oldEnd = old.start + old.values.length;
    if (oldEnd <= at) continue;
    if (old.start > at || oldEnd > end) break;
    const kept = values.slice(at - start, oldEnd - start);
    if (old.start === at && sameValues(old.values, kept)) {
      chunks.push(old);
    } else {
      chunks.push({ start: at, values: kept });
      puts.push(chunks[chunks.length - 1]);
    }
    at = oldEnd;
  }
  for (const chunk of chunksFrom(at, values.slice(at - start))) {
    const old = before.find((c) => c.start === chunk.start);
    if (!old || !sameValues(old.values, chunk.values)) puts.push(chunk);
    chunks.push(chunk);
  }
  const starts = new Set(chunks.map((c) => c.start));
  return { chunks, puts, gone: before.filter((c) => !starts.has(c.start)).map((c) => c.start) };
}

// What storage holds of a record, as far as this page wrote or read it: each list's chunks, and
// where in the session the thread this page holds begins.
export interface StoredRecord extends Record<ListName, StoredList> {
  base: number;
}

// The change that stores the thread's items but the first `dropped`, and the whole conversation,
// given what storage holds (`before`, none when unknown), and what storage holds once it lands;
// `about` names the session in the head.
export function recordWrite(
  key: string,
  before: StoredRecord | undefined,
  items: readonly object[],
  dropped: number,
  messages: readonly object[],
  at: number,
  about?: RecordAbout,
): { write: RecordWrite; after: StoredRecord } {
  const base = before?.base ?? 0;
  const plans: Record<ListName, ListPlan> = {
    items: planList(before?.items, base + dropped, items.slice(dropped)),
    messages: planList(before?.messages, 0, messages),
  };
  return {
    write: {
      key,
      clear: lists.filter((list) => !before?.[list].whole).map((list) => listRange(key, list)),
      deletes: lists.flatMap((list) => plans[list].gone.map((start) => chunkKey(key, list, start))),
      puts: lists.flatMap((list) => plans[list].puts.map((c): [string, string] => [chunkKey(key, list, c.start), c.values.map(jsonText).join('\n')])),
      head: headText(at, base + dropped, { items: plans.items.chunks, messages: plans.messages.chunks }, about),
    },
    after: { base, items: { chunks: plans.items.chunks, whole: true }, messages: { chunks: plans.messages.chunks, whole: true } },
  };
}
