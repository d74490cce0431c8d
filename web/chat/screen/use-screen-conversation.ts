import { useCallback } from 'react';
import type { ApiTransport } from '../../app/api-transport';
import type { ConversationSummary } from '../../app/api-types';
import { usePlatform } from '../../app/providers';
import { chatStore } from '../chat-store';
import { useConversationList } from '../sidebar/use-conversation-list';
import { useChat } from './thread';
import type { ChatModes } from './use-chat-modes';

export interface ScreenConversationOptions {
  transport: ApiTransport;
  conversations: ConversationSummary[];
  currentId: string | null;
  modes: ChatModes;
}

// The open conversation and the list beside it, kept in step: a conversation the reply creates
// or names shows in the list, and leaving the open one (archived, deleted, "new chat") starts
// a new one.
export function useScreenConversation({ transport, conversations, currentId, modes }: ScreenConversationOptions) {
  const platform = usePlatform();
  const startNew = useCallback(() => {
    chatStore.getState().reset();
    platform.navigate('/chat');
  }, [platform]);

  const list = useConversationList({ transport, conversations, currentId, onCurrentGone: startNew });
  const chat = useChat({
    onConversationCreated: () => void list.refresh(),
    // A temporary conversation stays out of the lists.
    onTitulo: (id, title) => list.onTitulo(id, title, !modes.temporary),
  });

  // The sidebar's "new chat" also goes back to a plain, lasting chat.
  const startPlainChat = () => {
    modes.setMode('chat');
    modes.setTemporary(false);
    startNew();
  };
  return { startNew, startPlainChat, list, chat };
}
