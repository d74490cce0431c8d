import { useMemo, useRef } from 'react';
import type { ApiTransport } from '../../app/api-transport';
import type { ChatMessage } from '../../app/message-types';
import { chatStore } from '../chat-store';
import type { ChatActions } from '../use-chat';
import { chatOptions, replyOptions, verifyOptions, type Switches } from './chat-options';

const verifyPrompt =
  'Verifica a tua resposta anterior com uma pesquisa na web: confirma os factos com fontes atuais e corrige o que estiver desatualizado ou errado.';

export interface ThreadState {
  chat: ChatActions;
  choice: string;
  reasoning: string;
  switches: Switches;
  onExportDocument(format: string, title: string, markdown: string): Promise<void> | void;
  onOpenCanvas(text: string, title: string): void;
}

// The message list is memoised: its handlers stay the same and read the latest state.
export function useThreadHandlers(transport: ApiTransport, state: ThreadState) {
  const latest = useRef(state);
  latest.current = state;
  return useMemo(
    () => ({
      onEdit: (message: ChatMessage, text: string) => {
        const { chat, choice, reasoning } = latest.current;
        void chat.edit(message, text, replyOptions(choice, reasoning));
      },
      onRegenerate: (id: string) => {
        const { chat, choice, reasoning } = latest.current;
        void chat.regenerate(id, replyOptions(choice, reasoning));
      },
      onResponderJa: (spec: string) => {
        const streaming = chatStore.getState().streamingId;
        if (streaming) void latest.current.chat.regenerate(streaming, { model: spec });
      },
      onSwitchBranch: (id: string) => void latest.current.chat.switchBranch(id),
      onOpenCanvas: (text: string, canvasTitle: string) => latest.current.onOpenCanvas(text, canvasTitle),
      onFeedback: (body: Record<string, unknown>) => transport.feedback(body),
      onExportDoc: (format: string, docTitle: string, markdown: string) =>
        void latest.current.onExportDocument(format, docTitle, markdown),
      onVerify: () => {
        const { chat, choice, reasoning, switches } = latest.current;
        void chat.send(verifyPrompt, verifyOptions(choice, reasoning, switches));
      },
      onEnviar: (text: string) => {
        const { chat, choice, reasoning, switches } = latest.current;
        void chat.send(text, chatOptions(choice, reasoning, switches));
      },
    }),
    [transport],
  );
}
