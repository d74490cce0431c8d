import type { ConversationSummary } from '../../app/api-types';
import type { ConversationList } from '../sidebar/use-conversation-list';
import { ConversationModeToggle, type ChatMode } from '../work-seam';
import { ChatHeader } from './ChatHeader';
import { ConversationOptionsMenu } from './overlays';
import type { ChatModes } from './use-chat-modes';
import { useHeaderTitle } from './use-header-title';

export interface ConversationHeaderProps {
  headerRef(element: HTMLElement | null): void;
  // A conversation is on screen (or opening), not the welcome.
  conversa: boolean;
  currentId: string | null;
  initialConversation?: ConversationSummary;
  list: ConversationList;
  mode: ChatMode;
  modes: ChatModes;
  workAvailable: boolean;
}

// The header as the chat screen fills it: the open conversation's title and group, the mode
// toggle, the temporary switch before a conversation exists, and the conversation's options.
export function ConversationHeader({
  headerRef,
  conversa,
  currentId,
  initialConversation,
  list,
  mode,
  modes,
  workAvailable,
}: ConversationHeaderProps) {
  const { title, groupName } = useHeaderTitle(list, currentId, initialConversation);
  const { temporary } = modes;
  return (
    <ChatHeader
      headerRef={headerRef}
      conversa={conversa}
      title={title}
      animarTitulo={!!currentId && list.animatedTitle === currentId}
      groupName={groupName}
      temporary={temporary}
      onRename={(next) => currentId && list.handlers.onRename(currentId, next)}
      centre={workAvailable ? <ConversationModeToggle chatMode={mode} onMode={modes.setMode} /> : null}
      onTemporaryChange={!currentId && mode === 'chat' ? modes.setTemporary : undefined}
      options={
        currentId ? (
          <ConversationOptionsMenu
            conversationId={currentId}
            podePartilhar={!temporary}
            groups={list.groups}
            onArchive={() => list.handlers.onArchive(currentId)}
            onDelete={() => list.handlers.onDelete(currentId)}
            onMoveToGroup={(groupId) => list.handlers.onMoveToGroup(currentId, groupId)}
          />
        ) : null
      }
    />
  );
}
