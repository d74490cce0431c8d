import { useEffect, type RefObject } from 'react';

const focusableSelector = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  'summary',
  '[tabindex]:not([tabindex="-1"])',
].join(',');

// Shown on screen: not inside a hidden or inert part, nor in a closed fold or a part without display.
const shown = (element: HTMLElement) =>
  !element.closest('[hidden], [inert]') &&
  element.getAttribute('aria-hidden') !== 'true' &&
  (typeof element.checkVisibility !== 'function' || element.checkVisibility());

export function focusableElements(container: Element): HTMLElement[] {
  return [...container.querySelectorAll<HTMLElement>(focusableSelector)].filter(shown);
}

// Keeps Tab and Shift+Tab going round the container's visible controls while active, and gives the
// focus back to where it was when the trap ends. A Tab that a control inside already used (a
// keyboard that sends it on) is left alone. Escape is left to the dialog.
export function useFocusTrap(container: RefObject<HTMLElement | null>, { ativo = true }: { ativo?: boolean } = {}): void {
  useEffect(() => {
    const root = container.current;
    if (!ativo || !root) return;
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;

    if (!root.contains(document.activeElement)) {
      const first = focusableElements(root)[0];
      if (first) first.focus();
      else {
        if (!root.hasAttribute('tabindex')) root.setAttribute('tabindex', '-1');
        root.focus();
      }
    }

    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Tab' || event.defaultPrevented) return;
      event.preventDefault();
      const items = focusableElements(root);
      if (items.length === 0) return;
      const at = items.indexOf(document.activeElement as HTMLElement);
      const last = items.length - 1;
      const next = event.shiftKey ? (at <= 0 ? last : at - 1) : at === -1 || at === last ? 0 : at + 1;
      items[next].focus();
    };
    document.addEventListener('keydown', onKeyDown);

    return () => {
      document.removeEventListener('keydown', onKeyDown);
      const now = document.activeElement;
      const focusLost = !now || now === document.body || root.contains(now);
      if (focusLost && previous?.isConnected) previous.focus({ preventScroll: true });
    };
  }, [container, ativo]);
}
