// A workspace's thread and conversation. The running task reads and changes them between
// renders, so both live in refs and every change of the items is handed to React as a new list.
import { useCallback, useRef, useState } from 'react';
import type { AgentMessage } from '../../agent/types';
import type { ThreadItem } from './thread-items';

export const appNotePrefix = '[Nota da app:';

// Tells the model what the user did outside the conversation, merged with a note not yet read.
export function addAppNote(messages: AgentMessage[], note: string): void {
  const last = messages.at(-1);
  if (last?.role === 'user' && last.content.startsWith(appNotePrefix)) {
    messages[messages.length - 1] = { ...last, content: `${last.content.replace(/\]$/, '')} E ${note}]` };
  } else {
    messages.push({ role: 'user', content: `${appNotePrefix} desde a tua última resposta, ${note}]` });
  }
}

// The user's task, after a note the model has not read yet when there is one.
export function addUserTask(messages: AgentMessage[], text: string): void {
  const last = messages.at(-1);
  if (last?.role === 'user' && last.content.startsWith(appNotePrefix)) {
    messages[messages.length - 1] = { ...last, content: `${last.content}\n\n${text}` };
  } else {
    messages.push({ role: 'user', content: text });
  }
}

export interface WorkspaceThread {
  items: ThreadItem[];
  itemsRef: { readonly current: ThreadItem[] };
  messages: { current: AgentMessage[] };
  update(change: (items: ThreadItem[]) => ThreadItem[]): void;
  // Changes the items without drawing them: every save from now on holds the change, which the
  // screen shows at the next `show` (or update).
  stage(change: (items: ThreadItem[]) => ThreadItem[]): void;
  show(): void;
  add(item: ThreadItem): void;
  reset(): void;
}

export function useThread(initial: { items: ThreadItem[]; messages: AgentMessage[] } | null): WorkspaceThread {
  const [items, setItems] = useState<ThreadItem[]>(() => initial?.items ?? []);
  const itemsRef = useRef(items);
  const messages = useRef<AgentMessage[]>(initial?.messages ?? []);
  const stage = useCallback((change: (items: ThreadItem[]) => ThreadItem[]) => {
    itemsRef.current = change(itemsRef.current);
  }, []);
  const show = useCallback(() => setItems(itemsRef.current), []);
  const update = useCallback(
    (change: (items: ThreadItem[]) => ThreadItem[]) => {
      stage(change);
      show();
    },
    [stage, show],
  );
  const add = useCallback((item: ThreadItem) => update((list) => [...list, item]), [update]);
  const reset = useCallback(() => {
    messages.current = [];
    update(() => []);
  }, [update]);
  return { items, itemsRef, messages, update, stage, show, add, reset };
}
