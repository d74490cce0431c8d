import type { ChatMode } from './work-types';

// The Chat/Work switch in the conversation's header; help mode presses "Chat".
export function ConversationModeToggle({ chatMode, onMode }: { chatMode: ChatMode; onMode(mode: ChatMode): void }) {
  const work = chatMode === 'work';
  return (
    <div className="vb-work-modes">
      <div className="vb-chat-work-toggle" role="group" aria-label="Modo da conversa">
        <button type="button" aria-pressed={!work} onClick={() => onMode('chat')}>
          Chat
        </button>
        <button type="button" aria-pressed={work} onClick={() => onMode('work')}>
          Work
        </button>
      </div>
    </div>
  );
}
