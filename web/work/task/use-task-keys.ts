// The task view's keys while it shows its session's current task: Ctrl+. stops the task, Ctrl+Enter
// approves the pending plan or ordinary action, Ctrl+Shift+E puts the request back in the composer.
import { useEffect, useRef, type RefObject } from 'react';

const approveSelector = '.vb-work-plano-aprovar .is-primary, .vb-work-confirm:not(.is-high) .is-primary:not(.is-danger)';

function typingIn(target: EventTarget | null): boolean {
  return target instanceof HTMLElement && (target.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(target.tagName));
}

export function useTaskKeys(
  root: RefObject<HTMLElement | null>,
  current: boolean,
  handlers: { stop(): void; goalToComposer: (() => void) | null },
): void {
  const latest = useRef(handlers);
  latest.current = handlers;
  useEffect(() => {
    if (!current) return;
    const onKey = (event: KeyboardEvent) => {
      // The app's modal sheets are not <dialog> elements: they say so with aria-modal.
      if (event.defaultPrevented || event.isComposing || document.querySelector('dialog[open], [aria-modal="true"]')) return;
      if (!(event.ctrlKey || event.metaKey) || event.altKey) return;
      let handled = false;
      if (event.key === '.' && !event.shiftKey) {
        latest.current.stop();
        handled = true;
      } else if (!typingIn(event.target)) {
        if (event.key === 'Enter' && !event.shiftKey) {
          const button = root.current?.querySelector<HTMLButtonElement>(approveSelector);
          if (button && !button.disabled) {
            button.click();
            handled = true;
          }
        } else if (event.shiftKey && event.key.toLowerCase() === 'e' && latest.current.goalToComposer) {
          latest.current.goalToComposer();
          handled = true;
        }
      }
      if (handled) event.preventDefault();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [current, root]);
}
