import { useEffect, useRef, type RefObject } from 'react';

export interface ScreenKeyActions {
  newChat(): void;
  openSearch(): void;
  toggleShortcuts(): void;
}

// An open modal dialog (the settings, an attachment preview) owns the keyboard.
export function modalDialogOpen(): boolean {
  if (document.querySelector('[aria-modal="true"]')) return true;
  try {
    return document.querySelector('dialog:modal') !== null;
  } catch {
    return document.querySelector('dialog[open]') !== null;
  }
}

function typingTarget(element: Element | null): boolean {
  if (!(element instanceof HTMLElement)) return false;
  return element.matches('input, textarea, select') || element.isContentEditable;
}

// The screen's shortcuts, and typing anywhere that lands in the composer.
export function useScreenKeys(actions: ScreenKeyActions, composer: RefObject<HTMLTextAreaElement | null>): void {
  const latest = useRef(actions);
  latest.current = actions;

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.defaultPrevented || event.isComposing || modalDialogOpen()) return;
      const mod = event.metaKey || event.ctrlKey;
      const key = event.key.toLowerCase();
      if (mod && event.shiftKey && !event.altKey && key === 'o') {
        event.preventDefault();
        latest.current.newChat();
      } else if (mod && !event.shiftKey && !event.altKey && key === 'k') {
        event.preventDefault();
        latest.current.openSearch();
      } else if (mod && !event.shiftKey && !event.altKey && key === '/') {
        event.preventDefault();
        latest.current.toggleShortcuts();
      } else if (event.key.length === 1 && !mod && !event.altKey && !typingTarget(document.activeElement)) {
        composer.current?.focus();
      }
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [composer]);
}
