// The composer's send key, read from the display preferences of this computer.
// TODO(display-preferences): re-export `useDisplayPreferences` and `isSendKey` from the display
// preferences module once it exists; until then this reads the same stored record.
import { useSyncExternalStore } from 'react';

export type SendShortcut = 'enter' | 'modifier';

const storageKey = 'vebochat.display-preferences';
const changeEvent = 'vebochat:display-preferences';

function readSendShortcut(): SendShortcut {
  try {
    const stored = JSON.parse(localStorage.getItem(storageKey) ?? '{}') as { sendShortcut?: unknown } | null;
    return stored?.sendShortcut === 'modifier' ? 'modifier' : 'enter';
  } catch {
    return 'enter';
  }
}

function subscribe(listener: () => void): () => void {
  window.addEventListener(changeEvent, listener);
  window.addEventListener('storage', listener);
  return () => {
    window.removeEventListener(changeEvent, listener);
    window.removeEventListener('storage', listener);
  };
}

export function useSendShortcut(): SendShortcut {
  return useSyncExternalStore(subscribe, readSendShortcut, () => 'enter');
}

// Enter without Shift and outside an input-method composition; with "modifier", only with
// Command or Control held.
export function isSendKey(
  event: Pick<KeyboardEvent, 'key' | 'shiftKey' | 'metaKey' | 'ctrlKey' | 'isComposing' | 'keyCode'>,
  shortcut: SendShortcut,
): boolean {
  if (event.key !== 'Enter' || event.shiftKey || event.isComposing || event.keyCode === 229) return false;
  return shortcut === 'enter' || event.metaKey || event.ctrlKey;
}
