// The chat's open thread as another feature writes it: a send in Work mode and a cloud task's view
// go through these few calls, never through the chat's store itself.
import type { Attachment } from '../app/api-types';
import type { ChatMessage, ContentPart } from '../app/message-types';
import { chatStore } from './chat-store';
import { newUserMessage } from './messages';

export const chatThreadPort = {
  messages: (): readonly ChatMessage[] => chatStore.getState().messages,

  showPendingUser(parts: ContentPart[], conversationId: string): string {
    const last = chatStore.getState().messages.at(-1) ?? null;
    const message = newUserMessage(parts, conversationId, last?.id ?? null);
    chatStore.getState().showPendingUser(message);
    return message.id;
  },

  setThread(conversationId: string, messages: ChatMessage[]): void {
    chatStore.getState().setThread(conversationId, messages);
  },

  showAnswered(conversationId: string, messages: ChatMessage[]): void {
    chatStore.getState().setThread(conversationId, messages);
    chatStore.setState({ pending: false });
  },

  withdraw(messageId: string, text: string, attachments: Attachment[], error: string): void {
    const state = chatStore.getState();
    state.dropMessage(messageId);
    state.devolverAoComposer(text, attachments);
    state.failStreaming(error);
  },
};
