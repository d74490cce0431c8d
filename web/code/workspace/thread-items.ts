// The items of a workspace's thread, saved as they are (the field names are the saved record's).
import type { Todo } from '../../agent/plan';
import type { SubagentProgress } from '../subagents/run-subagent';

export type ThreadItem =
  | { kind: 'user'; text: string }
  | { kind: 'assistant'; text: string }
  | { kind: 'tool'; label: string; ok?: boolean }
  | { kind: 'plan'; todos: Todo[] }
  // `pending` while its tool has not yet been known to write the file (see change-record.ts);
  // `span` when `antes` and `depois` hold only the part of a large file that changed.
  | { kind: 'mudanca'; id: string; caminho: string; antes: string; depois: string; revertida: boolean; pending?: true; span?: ChangeSpan }
  | { kind: 'agent'; agent: SubagentProgress }
  | { kind: 'nota'; text: string }
  | { kind: 'error'; text: string };

// Where the changed part of a large file lies: after `head` characters (`line` lines) and before
// `tail` characters that the change left as they were, and the SHA-256 (hex) of the whole text
// after it, which shows whether the file still holds it.
export interface ChangeSpan {
  line: number;
  head: number;
  tail: number;
  digest: string;
}

export type ChangeItem = Extract<ThreadItem, { kind: 'mudanca' }>;
export type AgentItem = Extract<ThreadItem, { kind: 'agent' }>;

// The next change id: one above every number among the ids already in the thread.
export function nextChangeId(items: readonly ThreadItem[]): string {
  let highest = 0;
  for (const item of items) {
    if (item.kind !== 'mudanca') continue;
    const n = Number(/^mud_(\d+)$/.exec(item.id)?.[1]);
    if (Number.isFinite(n) && n > highest) highest = n;
  }
  return `mud_${highest + 1}`;
}
