import { useMemo } from 'react';
import type { ModelRecord } from '../../app/api-types';
import { useTransport } from '../../app/providers';
import { useChatStore } from '../chat-store';
import { chatOptions } from './chat-options';
import { FollowUpSuggestions, followUps } from './FollowUpSuggestions';
import { MessageList } from './thread';
import { useThreadHandlers, type ThreadState } from './thread-handlers';
import { switchesOf, type ChatModes } from './use-chat-modes';
import type { ModelSelection } from './use-model-selection';

export interface ConversationThreadProps extends Pick<ThreadState, 'chat' | 'onExportDocument' | 'onOpenCanvas'> {
  models: readonly ModelRecord[];
  modes: ChatModes;
  selection: ModelSelection;
}

// The open conversation's messages, and the follow-ups the last reply suggests.
export function ConversationThread({ models, modes, selection, ...rest }: ConversationThreadProps) {
  const transport = useTransport();
  const state: ThreadState = {
    ...rest,
    choice: selection.choice.model,
    reasoning: selection.reasoning,
    switches: switchesOf(modes, selection.imageModelAvailable),
  };
  const lastMessage = useChatStore((s) => s.messages.at(-1));
  const busy = useChatStore((s) => s.streamingId !== null || s.pending);
  const threadHandlers = useThreadHandlers(transport, state);
  const modelLabels = useMemo(() => Object.fromEntries(models.map((model) => [model.spec, model.label])), [models]);
  const { chat, choice, reasoning, switches } = state;
  return (
    <>
      <MessageList {...threadHandlers} modelLabels={modelLabels} />
      <FollowUpSuggestions
        suggestions={followUps(lastMessage, busy)}
        onPick={(text) => void chat.send(text, chatOptions(choice, reasoning, switches))}
      />
    </>
  );
}
