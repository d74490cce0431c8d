import type { Dispatch, RefObject, SetStateAction } from 'react';
import type { ApiTransport } from '../../app/api-transport';
import type { ConversationSummary } from '../../app/api-types';
import { withRollback } from '../../app/ui/toast';
import type { LocalChanges } from './local-changes';

// What a refused conversation change says when it is undone.
export const conversationFailures = {
  rename: 'Não foi possível mudar o nome da conversa.',
  pin: 'Não foi possível fixar a conversa.',
  unpin: 'Não foi possível desafixar a conversa.',
  move: 'Não foi possível mover a conversa.',
  archive: 'Não foi possível arquivar a conversa.',
  unarchive: 'Não foi possível desarquivar a conversa.',
  remove: 'Não foi possível apagar a conversa.',
};

export interface ConversationChangeOptions {
  transport: ApiTransport;
  listRef: RefObject<readonly ConversationSummary[]>;
  setList: Dispatch<SetStateAction<readonly ConversationSummary[]>>;
  // The open conversation's summary, which the header changes even when the list does not show it.
  openSummary: ConversationSummary | undefined;
  setOpenSummary: Dispatch<SetStateAction<ConversationSummary | undefined>>;
  changes: LocalChanges;
  // Conversations deleted here, kept out of every list that arrives later.
  deleted: Set<string>;
  // Called with a conversation that left the list (archived or deleted).
  onLeft(id: string): void;
}

// The changes made to one conversation from the list or the header: each shows at once and is
// undone, with a notice, when the service refuses it.
export function useConversationChanges({
  transport,
  listRef,
  setList,
  openSummary,
  setOpenSummary,
  changes,
  deleted,
  onLeft,
}: ConversationChangeOptions) {
  const patch = (id: string, change: Partial<ConversationSummary>) => {
    setOpenSummary((was) => (was?.id === id ? { ...was, ...change } : was));
    setList((was) => was.map((conversation) => (conversation.id === id ? { ...conversation, ...change } : conversation)));
  };

  // A field change: shown at once, restored to the old value if refused.
  const update = (id: string, change: Partial<ConversationSummary>, failure: string) => {
    const shown = listRef.current.find((conversation) => conversation.id === id);
    const before = shown ?? (openSummary?.id === id ? openSummary : undefined);
    if (!before) return;
    const old = Object.fromEntries(Object.keys(change).map((key) => [key, before[key as keyof ConversationSummary]]));
    patch(id, change);
    const recorded = changes.record(id, change);
    const undo = () => {
      recorded.refused();
      patch(id, old);
    };
    void withRollback(undo, () => transport.conversations.update(id, change).then(recorded.accepted), failure);
  };

  // Leaving the list (archive, unarchive, delete): put back where it was if refused. A
  // conversation the list does not show (the open one, from the header) changes all the same.
  const leave = (id: string, request: () => Promise<unknown>, failure: string, undone?: () => void) => {
    const index = listRef.current.findIndex((conversation) => conversation.id === id);
    const removed = listRef.current[index];
    if (removed) setList((was) => was.filter((conversation) => conversation.id !== id));
    const undo = () => {
      undone?.();
      if (removed) {
        setList((was) => (was.some((c) => c.id === id) ? was : [...was.slice(0, index), removed, ...was.slice(index)]));
      }
    };
    void withRollback(undo, request, failure);
  };

  return {
    onRename: (id: string, title: string) => update(id, { title }, conversationFailures.rename),
    onPin: (id: string, pinned: boolean) =>
      update(id, { pinned }, pinned ? conversationFailures.pin : conversationFailures.unpin),
    onMoveToGroup: (id: string, groupId: string | null) => update(id, { groupId }, conversationFailures.move),
    onArchive: (id: string) => {
      leave(id, () => transport.conversations.update(id, { archived: true }), conversationFailures.archive);
      onLeft(id);
    },
    onUnarchive: (id: string) =>
      leave(id, () => transport.conversations.update(id, { archived: false }), conversationFailures.unarchive),
    onDelete: (id: string) => {
      deleted.add(id);
      leave(id, () => transport.conversations.remove(id), conversationFailures.remove, () => deleted.delete(id));
      onLeft(id);
    },
  };
}
