// A coding session's record: its thread, its conversation and the time of the save, kept as the
// JSON text of one object. A record may hold at most 2,000,000 characters of JSON; the oldest
// thread items give way first, the conversation is always kept whole.
import type { AgentMessage } from '../../agent/types';
import type { ThreadItem } from './thread-items';

export interface SavedSession {
  items: ThreadItem[];
  messages: AgentMessage[];
  at: number;
}

export const sessionKeyPrefix = 'vebocode.sessao.';
export const receiptsKeyPrefix = 'vebocode.receipts.';
export const recordLimit = 2_000_000;
export const interruptedText = 'A execução foi interrompida quando a app fechou.';

export function sessionKey(account: string, sessionId: string): string {
  return `${sessionKeyPrefix}${account}/${sessionId}`;
}

export function receiptsKey(account: string, sessionId: string): string {
  return `${receiptsKeyPrefix}${account}/${sessionId}`;
}

// A subagent still "running" in a saved record was cut short when the app closed.
function settled(item: ThreadItem): ThreadItem {
  if (item.kind !== 'agent' || item.agent?.status !== 'running') return item;
  return { kind: 'agent', agent: { ...item.agent, status: 'cancelled', output: interruptedText } };
}

// A record as read; without lists of items and messages it is none.
export function savedSessionOf(record: Partial<SavedSession> | null): SavedSession | null {
  if (!record || !Array.isArray(record.items) || !Array.isArray(record.messages)) return null;
  return { items: record.items.map(settled), messages: record.messages, at: typeof record.at === 'number' ? record.at : 0 };
}

// A record's JSON text; unreadable text is no record.
export function parseSavedSession(text: string | null | undefined): SavedSession | null {
  try {
    return savedSessionOf(JSON.parse(text ?? 'null') as Partial<SavedSession> | null);
  } catch {
    return null;
  }
}

// Items and messages are replaced, never changed, once in the thread: their JSON is made once.
const jsonOf = new WeakMap<object, string>();
export function jsonText(value: object): string {
  let text = jsonOf.get(value);
  if (text === undefined) {
    text = JSON.stringify(value);
    jsonOf.set(value, text);
  }
  return text;
}

// A value read back from its JSON text, whose text is then known without making it again.
export function fromJson<T extends object>(text: string): T {
  const value = JSON.parse(text) as T;
  jsonOf.set(value, text);
  return value;
}

export const listText = (values: readonly object[]) => `[${values.map(jsonText).join(',')}]`;

export function recordText(items: readonly ThreadItem[], messages: readonly AgentMessage[], at: number): string {
  return `{"items":${listText(items)},"messages":${listText(messages)},"at":${at}}`;
}

// The JSON lengths of a list's values as running totals: `sums[k]` is the length of the first k.
// Values are replaced, never changed, so the totals before the first replaced one stay true.
export interface ListLengths {
  values: object[];
  sums: number[];
}

export const noLengths = (): ListLengths => ({ values: [], sums: [0] });

// Where `values` first differ from those `lengths` measured.
export function firstChanged(lengths: ListLengths, values: readonly object[]): number {
  const shared = Math.min(lengths.values.length, values.length);
  let from = 0;
  while (from < shared && lengths.values[from] === values[from]) from++;
  return from;
}

// Brings `lengths` up to `values`, measuring only those that differ from what it held.
export function measureList(lengths: ListLengths, values: readonly object[]): void {
  const from = firstChanged(lengths, values);
  lengths.values.length = from;
  lengths.sums.length = from + 1;
  for (let k = from; k < values.length; k++) {
    lengths.values.push(values[k]);
    lengths.sums.push(lengths.sums[k] + jsonText(values[k]).length);
  }
}

// The length of `listText(values)`, measured.
export const listTextLength = (lengths: ListLengths) => 2 + lengths.sums[lengths.values.length] + Math.max(0, lengths.values.length - 1);

// How many of the oldest items to leave out so the record fits: the oldest half first, then half
// of those still kept, until it fits or none is left.
function droppedToFit(items: ListLengths, fixedSize: number): number {
  const count = items.values.length;
  const total = (dropped: number) => fixedSize + items.sums[count] - items.sums[dropped] + Math.max(0, count - dropped - 1);
  let dropped = 0;
  while (total(dropped) > recordLimit && dropped < count) dropped += Math.ceil((count - dropped) / 2);
  return dropped;
}

// How many of the oldest items to leave out, in the order to try: so many that the rest fit the
// record's limit; when storage refuses them, the oldest half (when nothing was dropped yet), and last all.
export function droppedItemAttempts(items: ListLengths, messages: ListLengths): number[] {
  const fixed = recordText([], [], Date.now()).length - 2 + listTextLength(messages);
  const attempts = [droppedToFit(items, fixed)];
  const count = items.values.length;
  while (attempts.at(-1)! < count) attempts.push(attempts.at(-1) === 0 ? Math.ceil(count / 2) : count);
  return attempts;
}

const measured = (values: readonly object[]) => {
  const lengths = noLengths();
  measureList(lengths, values);
  return lengths;
};

// The length of a record that holds only this conversation, without making its text.
export const conversationRecordLength = (messages: readonly AgentMessage[], at: number) => recordText([], [], at).length - 2 + listTextLength(measured(messages));

// Stores a record with `write`, leaving out the oldest items in the order above until storage
// takes it, but never the last `newest`. False when not even the conversation alone (with those)
// was taken.
export async function storeDroppingItems(
  items: readonly ThreadItem[],
  messages: readonly AgentMessage[],
  write: (dropped: number) => Promise<void>,
  newest = 0,
  attempts = droppedItemAttempts(measured(items), measured(messages)),
): Promise<boolean> {
  for (const dropped of attempts) {
    if (dropped > items.length - newest) continue;
    try {
      await write(dropped);
      return true;
    } catch {
      // Refused: the next attempt is smaller.
    }
  }
  return false;
}
