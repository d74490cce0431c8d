// A coding session's record in local storage: its thread, its conversation and the time of the
// save. A record may hold at most 2,000,000 characters of JSON; the oldest thread items give way
// first, the conversation is always kept whole.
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

export function readSavedSession(key: string): SavedSession | null {
  try {
    const record = JSON.parse(localStorage.getItem(key) ?? 'null') as Partial<SavedSession> | null;
    if (!record || !Array.isArray(record.items) || !Array.isArray(record.messages)) return null;
    return { items: record.items.map(settled), messages: record.messages, at: typeof record.at === 'number' ? record.at : 0 };
  } catch {
    return null;
  }
}

// Items and messages are replaced, never changed, once in the thread: their JSON is made once.
const jsonOf = new WeakMap<object, string>();
function json(value: object): string {
  let text = jsonOf.get(value);
  if (text === undefined) {
    text = JSON.stringify(value);
    jsonOf.set(value, text);
  }
  return text;
}

// How many of the oldest items to leave out so the record fits: the oldest half first, then half
// of those still kept, until it fits or none is left.
function droppedToFit(itemSizes: number[], fixedSize: number): number {
  const total = (from: number) => {
    const kept = itemSizes.slice(from);
    return fixedSize + kept.reduce((sum, size) => sum + size, 0) + Math.max(0, kept.length - 1);
  };
  let dropped = 0;
  while (total(dropped) > recordLimit && dropped < itemSizes.length) dropped += Math.ceil((itemSizes.length - dropped) / 2);
  return dropped;
}

function recordText(itemTexts: string[], messagesText: string, at: number): string {
  return `{"items":[${itemTexts.join(',')}],"messages":${messagesText},"at":${at}}`;
}

// Stores the record, dropping old items while it is too long or the storage refuses it. False
// when not even the conversation alone could be stored.
export function saveSession(key: string, items: readonly ThreadItem[], messages: readonly AgentMessage[], at = Date.now()): boolean {
  const itemTexts = items.map(json);
  const messagesText = `[${messages.map(json).join(',')}]`;
  const fixed = recordText([], messagesText, at).length;
  let dropped = droppedToFit(itemTexts.map((text) => text.length), fixed);
  for (;;) {
    try {
      localStorage.setItem(key, recordText(itemTexts.slice(dropped), messagesText, at));
      return true;
    } catch {
      if (dropped >= itemTexts.length) return false;
      dropped = dropped === 0 ? Math.ceil(itemTexts.length / 2) : itemTexts.length;
    }
  }
}
