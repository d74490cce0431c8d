// A text area that grows with its text up to a height and scrolls past it. Its height is always a
// fixed one once it is typed in, written only when the height its text needs changes, and the box
// is never set back to one row to be measured: that lays the whole page out twice at every key,
// which a busy machine cannot keep up with. A text that may need less room than before is
// measured on a hidden copy instead. A text area of a set number of rows has its height fixed the
// same way while it is typed in.
import { useCallback, useLayoutEffect, useRef, type FocusEvent, type RefObject } from 'react';

// Whether `text` is `before` with one run of characters put in somewhere (typing, a paste):
// such a text never needs less room, so growing is all there is to check.
export function isInsertion(before: string, text: string): boolean {
  if (text.length < before.length) return false;
  let head = 0;
  while (head < before.length && before.charCodeAt(head) === text.charCodeAt(head)) head++;
  let tail = 0;
  while (tail < before.length - head && before.charCodeAt(before.length - 1 - tail) === text.charCodeAt(text.length - 1 - tail)) tail++;
  return head + tail === before.length;
}

const copies = new WeakMap<HTMLTextAreaElement, HTMLTextAreaElement>();

// The area's hidden twin beside it: same class and rows, so the same font, padding and limits,
// out of the flow and unseen. Its height is its own, so measuring it moves nothing else.
function copyOf(area: HTMLTextAreaElement): HTMLTextAreaElement {
  let copy = copies.get(area);
  if (!copy || copy.previousSibling !== area) {
    copy?.remove();
    copy = document.createElement('textarea');
    copy.className = area.className;
    copy.rows = area.rows;
    copy.tabIndex = -1;
    copy.setAttribute('aria-hidden', 'true');
    copy.dataset.fitHeightCopy = '';
    Object.assign(copy.style, {
      position: 'fixed',
      top: '0',
      left: '0',
      visibility: 'hidden',
      pointerEvents: 'none',
      boxSizing: 'border-box',
      height: 'auto',
      overflowY: 'hidden',
    });
    area.after(copy);
    copies.set(area, copy);
  }
  return copy;
}

function neededOnCopy(area: HTMLTextAreaElement, text: string): number {
  const copy = copyOf(area);
  copy.style.width = `${area.getBoundingClientRect().width}px`;
  copy.value = text;
  return copy.scrollHeight;
}

// The height the box has now, written on it. The engine lays a text area out on its own only
// when its height is fixed: one left at its natural height is laid out, and redrawn, with the
// whole page at every key.
function pinHeight(area: HTMLTextAreaElement): void {
  const natural = getComputedStyle(area).height;
  if (natural.endsWith('px')) area.style.height = natural;
}

const pinnedAtFocus = new WeakMap<HTMLTextAreaElement, string>();

// For a text area of a set number of rows: its height is written on it while it holds the focus,
// so a key lays out the box alone, and taken off when the focus leaves, so a later change of the
// page's text size still reaches it. A height the user dragged the box to stays.
export const pinHeightWhileFocused = {
  onFocus(event: FocusEvent<HTMLTextAreaElement>): void {
    const area = event.currentTarget;
    if (area.style.height !== '') return;
    pinHeight(area);
    pinnedAtFocus.set(area, area.style.height);
  },
  onBlur(event: FocusEvent<HTMLTextAreaElement>): void {
    const area = event.currentTarget;
    if (area.style.height === pinnedAtFocus.get(area)) area.style.height = '';
    pinnedAtFocus.delete(area);
  },
};

export function fitHeight(area: HTMLTextAreaElement, before: string, text: string, tallest: number): void {
  if (area.style.height === '') {
    // An untouched empty box is its one row: measuring it would lay the page out before it shows.
    if (text === '') return;
    pinHeight(area);
  }
  let needed: number;
  if (area.scrollHeight > area.clientHeight) needed = area.scrollHeight;
  else if (isInsertion(before, text)) return;
  else needed = neededOnCopy(area, text);
  const height = `${Math.min(needed, tallest)}px`;
  if (area.style.height !== height) area.style.height = height;
  const overflow = needed > tallest ? 'auto' : 'hidden';
  if (area.style.overflowY !== overflow) area.style.overflowY = overflow;
}

// Fits `field` to its text on the next frame, once a frame however many changes that frame takes
// in, so a page behind on its keys does not lay itself out at each of them. Answers the function
// that asks for a fit, for a field whose changes are not rendered.
export function useFitHeightOnRequest(field: RefObject<HTMLTextAreaElement | null>, tallest: number): () => void {
  const fitted = useRef('');
  const frame = useRef(0);
  const request = useCallback(() => {
    if (frame.current) return;
    frame.current = requestAnimationFrame(() => {
      frame.current = 0;
      const area = field.current;
      if (!area) return;
      fitHeight(area, fitted.current, area.value, tallest);
      fitted.current = area.value;
    });
  }, [field, tallest]);
  useLayoutEffect(() => {
    const area = field.current;
    return () => {
      cancelAnimationFrame(frame.current);
      frame.current = 0;
      if (area) copies.get(area)?.remove();
    };
  }, [field]);
  return request;
}
