import { useCallback } from 'react';
import type { ApiTransport } from '../../app/api-transport';
import type { ConversationSummary } from '../../app/api-types';
import { usePlatform } from '../../app/providers';
import { chatStore } from '../chat-store';
import { useConversationList } from '../sidebar/use-conversation-list';
import { useChat } from './thread';

export interface ScreenConversationOptions {
  transport: ApiTransport;
  conversations: ConversationSummary[];
  currentId: string | null;
  // A temporary conversation stays out of the lists.
  temporary: boolean;
}

// The open conversation and the list beside it, kept in step: a conversation the reply creates
// or names shows in the list, and leaving the open one (archived, deleted, "new chat") starts
// a new one.
export function useScreenConversation({ transport, conversations, currentId, temporary }: ScreenConversationOptions) {
  const platform = usePlatform();
  const startNew = useCallback(() => {
    chatStore.getState().reset();
    platform.navigate('/chat');
  }, [platform]);

  const list = useConversationList({ transport, conversations, currentId, onCurrentGone: startNew });
  const chat = useChat({
    onConversationCreated: () => void list.refresh(),
    onTitulo: (id, title) => list.onTitulo(id, title, !temporary),
  });
  return { startNew, list, chat };
}
