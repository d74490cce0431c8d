import { useEffect, useRef, type RefObject } from 'react';

// Closes a popup on a mouse-down outside it (and outside `ignore`) or on Escape.
export function useOutsideClose(
  open: boolean,
  close: () => void,
  popup: RefObject<Element | null>,
  ignore?: string,
): void {
  const closeRef = useRef(close);
  closeRef.current = close;

  useEffect(() => {
    if (!open) return;
    const onMouseDown = (event: MouseEvent) => {
      const target = event.target as Node | null;
      const element = target instanceof Element ? target : (target?.parentElement ?? null);
      if (ignore && element?.closest(ignore)) return;
      if (target && popup.current?.contains(target)) return;
      closeRef.current();
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'Escape') closeRef.current();
    };
    document.addEventListener('mousedown', onMouseDown);
    document.addEventListener('keydown', onKeyDown);
    return () => {
      document.removeEventListener('mousedown', onMouseDown);
      document.removeEventListener('keydown', onKeyDown);
    };
  }, [open, popup, ignore]);
}
