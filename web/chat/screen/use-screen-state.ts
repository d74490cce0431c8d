import type { ConversationSummary } from '../../app/api-types';
import { useChatStore } from '../chat-store';

// What the chat screen shows, read from the chat store: the open conversation (the one being
// opened until the store has it), whether a reply is coming, and whether there is nothing to show.
export function useScreenState(initialConversation: ConversationSummary | undefined) {
  const storeConversationId = useChatStore((s) => s.conversationId);
  // Only whether there are messages: messages arriving do not redraw the screen.
  const hasMessages = useChatStore((s) => s.messages.length > 0);
  const busy = useChatStore((s) => s.streamingId !== null || s.pending);
  const storeError = useChatStore((s) => s.error);
  return {
    currentId: storeConversationId ?? initialConversation?.id ?? null,
    busy,
    empty: !hasMessages && !busy && storeError === null,
    opening: !!initialConversation && storeConversationId === null,
  };
}
