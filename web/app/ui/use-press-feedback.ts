import { useEffect } from 'react';

const pressable =
  'button, [role="button"], [role="menuitem"], [role="menuitemradio"], [role="option"], [role="tab"], summary';
const scrollDelayMs = 100;
const shownAtLeastMs = 120;
const slopPx = 10;

function insideVerticalScroller(element: Element): boolean {
  for (let node = element.parentElement; node && node !== document.body; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if ((overflow === 'auto' || overflow === 'scroll') && node.scrollHeight > node.clientHeight + 1) return true;
  }
  return false;
}

// Touch and pen presses mark the pressed control with `data-premido`; in a scrolling list only
// after a short wait, so that a scroll gesture marks nothing.
export function usePressFeedback(): void {
  useEffect(() => {
    let press: {
      pointerId: number;
      element: Element;
      x: number;
      y: number;
      shownAt: number | null;
      timer: ReturnType<typeof setTimeout> | null;
    } | null = null;

    const mark = () => {
      if (!press) return;
      if (press.timer) clearTimeout(press.timer);
      press.timer = null;
      if (press.shownAt === null) {
        press.element.setAttribute('data-premido', '');
        press.shownAt = performance.now();
      }
    };
    const cancel = () => {
      if (!press) return;
      if (press.timer) clearTimeout(press.timer);
      press.element.removeAttribute('data-premido');
      press = null;
    };

    const onDown = (event: PointerEvent) => {
      if (event.pointerType === 'mouse' || !event.isPrimary) return;
      cancel();
      const target = event.target instanceof Element ? event.target.closest(pressable) : null;
      if (!target || target.matches(':disabled, [aria-disabled="true"]')) return;
      press = { pointerId: event.pointerId, element: target, x: event.clientX, y: event.clientY, shownAt: null, timer: null };
      if (insideVerticalScroller(target)) {
        const current = press;
        press.timer = setTimeout(() => {
          if (press === current) mark();
        }, scrollDelayMs);
      } else {
        mark();
      }
    };
    const onMove = (event: PointerEvent) => {
      if (press?.pointerId !== event.pointerId) return;
      if (Math.hypot(event.clientX - press.x, event.clientY - press.y) > slopPx) cancel();
    };
    const onCancel = (event: PointerEvent) => {
      if (press?.pointerId === event.pointerId) cancel();
    };
    const onUp = (event: PointerEvent) => {
      if (press?.pointerId !== event.pointerId) return;
      mark();
      const released = press;
      press = null;
      const shownFor = performance.now() - (released.shownAt ?? performance.now());
      setTimeout(() => released.element.removeAttribute('data-premido'), Math.max(0, shownAtLeastMs - shownFor));
    };

    document.addEventListener('pointerdown', onDown, true);
    document.addEventListener('pointermove', onMove, true);
    document.addEventListener('pointercancel', onCancel, true);
    document.addEventListener('pointerup', onUp, true);
    return () => {
      cancel();
      document.removeEventListener('pointerdown', onDown, true);
      document.removeEventListener('pointermove', onMove, true);
      document.removeEventListener('pointercancel', onCancel, true);
      document.removeEventListener('pointerup', onUp, true);
    };
  }, []);
}
