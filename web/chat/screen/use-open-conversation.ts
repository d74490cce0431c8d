import { useEffect, type RefObject } from 'react';
import type { ConversationSummary } from '../../app/api-types';
import type { ChatMessage } from '../../app/message-types';
import { usePlatform } from '../../app/providers';
import { chatStore } from '../chat-store';
import type { ChatActions } from '../use-chat';

const flashMs = 2200;

function scrollToMessage(fragment: string): void {
  requestAnimationFrame(() => {
    const element = document.getElementById(fragment);
    if (!element) return;
    element.scrollIntoView({ block: 'center' });
    element.classList.add('vb-flash');
    setTimeout(() => element.classList.remove('vb-flash'), flashMs);
  });
}

// Opening a conversation: its thread, a reply still being written, and a linked message. Without
// a conversation the store starts afresh. `opened` is marked with what was opened before the
// store changes, so that the screen knows from then on that the store's thread is its own.
export function useOpenConversation(
  conversation: ConversationSummary | undefined,
  messages: ChatMessage[] | undefined,
  chat: ChatActions,
  opened: RefObject<string | null | undefined>,
): void {
  const platform = usePlatform();
  useEffect(() => {
    opened.current = conversation?.id ?? null;
    if (!conversation) {
      chatStore.getState().reset();
      return;
    }
    const fragment = platform.pathname?.split('#')[1];
    const stop = chatStore.getState().openThread(conversation.id, messages ?? [], () => {
      if (fragment?.startsWith('msg-')) scrollToMessage(fragment);
    });
    if (messages) void chat.resumeIfStreaming(messages);
    return stop;
    // The thread is replaced only when another conversation (or its loaded messages) arrives.
  }, [conversation?.id, messages]);
}
