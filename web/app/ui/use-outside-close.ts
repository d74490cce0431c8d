import { useEffect, useRef, type RefObject } from 'react';

export interface OutsideCloseOptions {
  // Also closes on any scroll in the page and on a window resize, for a popup placed once.
  onMove?: boolean;
}

// Closes a popup on a mouse-down outside it (and outside `ignore`: a selector, or the element of
// a ref such as the popup's trigger) or on Escape. The one dismissal of every menu and popover.
export function useOutsideClose(
  open: boolean,
  close: () => void,
  popup: RefObject<Element | null>,
  ignore?: string | RefObject<Element | null>,
  { onMove = false }: OutsideCloseOptions = {},
): void {
  const closeRef = useRef(close);
  closeRef.current = close;

  useEffect(() => {
    if (!open) return;
    const onMouseDown = (event: MouseEvent) => {
      const target = event.target as Node | null;
      const element = target instanceof Element ? target : (target?.parentElement ?? null);
      if (typeof ignore === 'string' ? element?.closest(ignore) : target && ignore?.current?.contains(target)) return;
      if (target && popup.current?.contains(target)) return;
      closeRef.current();
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'Escape') closeRef.current();
    };
    const onMoved = () => closeRef.current();
    document.addEventListener('mousedown', onMouseDown);
    document.addEventListener('keydown', onKeyDown);
    if (onMove) {
      document.addEventListener('scroll', onMoved, true);
      window.addEventListener('resize', onMoved);
    }
    return () => {
      document.removeEventListener('mousedown', onMouseDown);
      document.removeEventListener('keydown', onKeyDown);
      document.removeEventListener('scroll', onMoved, true);
      window.removeEventListener('resize', onMoved);
    };
  }, [open, popup, ignore, onMove]);
}
