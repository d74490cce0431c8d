import type { RefObject } from 'react';
import type { ConversationSummary } from '../../app/api-types';
import { useChatStore } from '../chat-store';

// What the chat screen shows, read from the chat store: the open conversation (the one being
// opened until the store has it), whether a reply is coming, and whether there is nothing to show.
//
// The store outlives the screen: until the screen has opened its conversation (`opened`, marked by
// the opening), the thread the store holds from before is not drawn, since drawing a long thread
// only to replace it at once (or to draw it again a slice at a time) would cost as much as opening it.
export function useScreenState(initialConversation: ConversationSummary | undefined, opened: RefObject<string | null | undefined>) {
  const storeConversationId = useChatStore((s) => s.conversationId);
  const target = initialConversation?.id ?? null;
  const left = opened.current !== target;
  // Only whether there are messages: messages arriving do not redraw the screen.
  const hasMessages = useChatStore((s) => s.messages.length > 0);
  const busy = useChatStore((s) => s.streamingId !== null || s.pending);
  const storeError = useChatStore((s) => s.error);
  // The open conversation stays the store's until the opening: a composer's text follows the
  // open conversation from the one left to the one opened.
  const currentId = storeConversationId ?? initialConversation?.id ?? null;
  if (left) return { currentId, busy, empty: !initialConversation, opening: !!initialConversation };
  return {
    currentId,
    busy,
    empty: !hasMessages && !busy && storeError === null,
    opening: !!initialConversation && storeConversationId === null,
  };
}
