import { useChatWork, type ChatMode, type ChatWork, type ChatWorkOptions } from '../work-seam';
import type { ChatModes } from './use-chat-modes';

export interface ScreenWorkOptions extends Pick<ChatWorkOptions, 'transport' | 'conversationId' | 'opening' | 'model'> {
  modes: ChatModes;
  refreshList(): void;
}

// The task side of the chat screen, fed from the screen's switches, and the mode the screen
// shows: no task mode without the service's task group.
export function useScreenWork({ modes, ...options }: ScreenWorkOptions): { work: ChatWork; mode: ChatMode } {
  const work = useChatWork({
    ...options,
    mode: modes.modeState,
    setMode: modes.setMode,
    temporary: modes.temporary,
    setImageMode: modes.setImageMode,
    setWebMode: modes.setWebMode,
  });
  return { work, mode: modes.modeState === 'work' && !work.available ? 'chat' : modes.modeState };
}
