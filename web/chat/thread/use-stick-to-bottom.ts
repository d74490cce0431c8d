// Keeps a scrolling thread at its end while a reply grows, unless the reader has scrolled away.
import { useCallback, useEffect, useRef, useState } from 'react';

const nearEndPx = 80;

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
    const onScroll = () => {
      const distance = element.scrollHeight - element.scrollTop - element.clientHeight;
      const scrolledUp = element.scrollTop < lastTop.current - 1;
      lastTop.current = element.scrollTop;
      if (distance < nearEndPx) following.current = true;
      else if (scrolledUp) following.current = false;
      setAtBottom(following.current || distance < nearEndPx);
    };
    element.addEventListener('scroll', onScroll, { passive: true });
    return () => element.removeEventListener('scroll', onScroll);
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
