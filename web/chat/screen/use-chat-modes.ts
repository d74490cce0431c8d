import { useCallback, useState } from 'react';
import type { ChatMode } from '../work-seam';
import type { Switches } from './chat-options';

// The screen's mode and its switches: a temporary conversation, creating an image, searching the web.
export function useChatModes(initialMode: ChatMode) {
  const [modeState, setModeState] = useState<ChatMode>(initialMode);
  const [routeMode, setRouteMode] = useState<ChatMode>(initialMode);
  const [temporary, setTemporary] = useState(false);
  const [imageMode, setImageMode] = useState(false);
  const [webMode, setWebMode] = useState(false);

  // Each change of the route's mode sets the mode. Taken while rendering, not in an effect: a
  // screen mounted by data arriving runs its effects a moment after it shows, and a mount
  // effect would then undo a mode the user had already pressed.
  if (routeMode !== initialMode) {
    setRouteMode(initialMode);
    setModeState(initialMode);
  }

  // Task mode makes no images.
  const setMode = useCallback((next: ChatMode) => {
    setModeState(next);
    if (next === 'work') setImageMode(false);
  }, []);

  return { modeState, setMode, temporary, setTemporary, imageMode, setImageMode, webMode, setWebMode };
}

export type ChatModes = ReturnType<typeof useChatModes>;

// The switches a request is built from.
export function switchesOf(modes: ChatModes, imageModelAvailable: boolean): Switches {
  return { imageMode: modes.imageMode, imageModelAvailable, webMode: modes.webMode, temporary: modes.temporary };
}
