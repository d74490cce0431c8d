// Keeps a scrolling thread at its end while a reply grows, unless the reader has scrolled away.
import { useCallback, useEffect, useRef, useState } from 'react';

const nearEndPx = 80;
// How long after a wheel turn, a touch or a key a scroll still counts as the reader's own.
const handScrollMs = 400;
const scrollKeys = new Set(['ArrowUp', 'ArrowDown', 'PageUp', 'PageDown', 'Home', 'End', ' ']);

export interface StickToBottom {
  ref: (element: HTMLElement | null) => void;
  atBottom: boolean;
  scrollToBottom(): void;
  showStart(target: Element): void;
}

export function useStickToBottom(): StickToBottom {
  const [element, setElement] = useState<HTMLElement | null>(null);
  const [atBottom, setAtBottom] = useState(true);
  const following = useRef(true);
  const lastTop = useRef(0);

  useEffect(() => {
    if (!element) return;
    lastTop.current = element.scrollTop;
    // Only the reader lets go of the end. The thread's position also falls by itself: when the
    // text shrinks for a moment, or a box of blocks out of view takes its real height, the
    // position is pulled back, and by the time the scroll is reported more text may have come.
    let handUntil = 0;
    let dragging = false;
    const byHand = () => {
      handUntil = performance.now() + handScrollMs;
    };
    // Keys scroll the thread from anywhere but a field, where they move the caret.
    const onKey = (event: KeyboardEvent) => {
      const target = event.target as HTMLElement | null;
      if (target?.closest?.('input, textarea, select, [contenteditable="true"]')) return;
      if (scrollKeys.has(event.key)) byHand();
    };
    // A press on the thread itself, not on its content, is a press on its scroll bar.
    const onPointerDown = (event: PointerEvent) => {
      if (event.target === element) dragging = true;
    };
    const onPointerUp = () => {
      dragging = false;
    };
    const onScroll = () => {
      const distance = element.scrollHeight - element.scrollTop - element.clientHeight;
      const scrolledUp = element.scrollTop < lastTop.current - 1;
      lastTop.current = element.scrollTop;
      const reader = dragging || performance.now() < handUntil;
      if (distance < nearEndPx) following.current = true;
      else if (scrolledUp && reader) following.current = false;
      setAtBottom(following.current || distance < nearEndPx);
    };
    element.addEventListener('scroll', onScroll, { passive: true });
    element.addEventListener('wheel', byHand, { passive: true });
    element.addEventListener('touchmove', byHand, { passive: true });
    document.addEventListener('keydown', onKey);
    element.addEventListener('pointerdown', onPointerDown);
    window.addEventListener('pointerup', onPointerUp);
    return () => {
      element.removeEventListener('scroll', onScroll);
      element.removeEventListener('wheel', byHand);
      element.removeEventListener('touchmove', byHand);
      document.removeEventListener('keydown', onKey);
      element.removeEventListener('pointerdown', onPointerDown);
      window.removeEventListener('pointerup', onPointerUp);
    };
  }, [element]);

  useEffect(() => {
    const content = element?.firstElementChild;
    if (!element || !content || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => {
      if (following.current) element.scrollTop = element.scrollHeight;
    });
    observer.observe(content);
    return () => observer.disconnect();
  }, [element]);

  const scrollToBottom = useCallback(() => {
    following.current = true;
    setAtBottom(true);
    if (element) element.scrollTop = element.scrollHeight;
  }, [element]);

  // Shows the beginning of an element (a long block that ends a reply) instead of the end.
  const showStart = useCallback(
    (target: Element) => {
      if (!element || !following.current) return;
      const top = target.getBoundingClientRect().top - element.getBoundingClientRect().top + element.scrollTop - 12;
      if (top >= element.scrollHeight - element.clientHeight - 1) return;
      following.current = false;
      setAtBottom(false);
      element.scrollTop = Math.max(0, top);
    },
    [element],
  );

  return { ref: setElement, atBottom, scrollToBottom, showStart };
}
