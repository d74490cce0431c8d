import { useCallback, useEffect, useLayoutEffect, useRef, type KeyboardEvent as ReactKeyboardEvent, type RefObject } from 'react';

export interface MenuKeys {
  // The menu's entries, as a selector inside the menu.
  items: string;
  // Escape (and Tab, unless `tabStays`) closes the menu through it; the focus goes back to
  // `trigger`, else to where it was when the menu took it on opening.
  close?: () => void;
  trigger?: RefObject<HTMLElement | null>;
  // Tab moves on inside a panel that holds more than the list, instead of closing it.
  tabStays?: boolean;
  // On opening, the focus goes to the selected entry, else to the first.
  focusOnOpen?: boolean | (() => boolean);
  // A typed character jumps to the next entry whose label (`data-label`, else its text) begins with it.
  typeahead?: boolean;
}

// The option that a typed character jumps to: the first, other than the focused one, whose label
// begins with it.
export function typeaheadTarget(labels: readonly string[], focused: number, char: string): number {
  const wanted = char.toLocaleLowerCase();
  return labels.findIndex((label, i) => i !== focused && label.toLocaleLowerCase().startsWith(wanted));
}

// The keys a closed menu's trigger takes: an arrow opens the menu.
export function opensOnArrows(event: ReactKeyboardEvent, open: () => void): void {
  if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
  event.preventDefault();
  open();
}

function focusEntry(entry: HTMLElement | undefined): void {
  entry?.focus({ preventScroll: true });
  entry?.scrollIntoView?.({ block: 'nearest' });
}

// The keys of every menu and list box while it is open: the arrows walk its entries (wrapping),
// Home and End go to the ends, Escape closes it without reaching an enclosing dialog, and the focus
// goes back to the trigger. The keys are taken on the menu itself, so they act only while the focus
// is in it. Returns the close that gives the focus back, for an entry's choice.
export function useMenuKeys(open: boolean, menu: RefObject<HTMLElement | null>, keys: MenuKeys): () => void {
  const latest = useRef(keys);
  latest.current = keys;
  const focusedBefore = useRef<HTMLElement | null>(null);

  const closeAndReturn = useCallback(() => {
    latest.current.close?.();
    const back = latest.current.trigger?.current ?? focusedBefore.current;
    if (back?.isConnected) back.focus({ preventScroll: true });
  }, []);

  useLayoutEffect(() => {
    const { focusOnOpen, items } = latest.current;
    const root = menu.current;
    if (!open || !root || !(typeof focusOnOpen === 'function' ? focusOnOpen() : focusOnOpen)) return;
    focusedBefore.current = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const entries = [...root.querySelectorAll<HTMLElement>(items)];
    focusEntry(entries.find((entry) => entry.getAttribute('aria-selected') === 'true') ?? entries[0]);
  }, [open, menu]);

  useEffect(() => {
    const root = menu.current;
    if (!open || !root) return;
    const onKeyDown = (event: KeyboardEvent) => {
      const { items, close, tabStays, typeahead } = latest.current;
      if (close && event.key === 'Escape') {
        event.preventDefault();
        event.stopPropagation();
        closeAndReturn();
        return;
      }
      if (close && event.key === 'Tab' && !tabStays) {
        closeAndReturn();
        return;
      }
      const entries = [...root.querySelectorAll<HTMLElement>(items)];
      if (entries.length === 0) return;
      const at = entries.indexOf(document.activeElement as HTMLElement);
      const last = entries.length - 1;
      let to: number;
      if (event.key === 'ArrowDown') to = at < 0 || at >= last ? 0 : at + 1;
      else if (event.key === 'ArrowUp') to = at <= 0 ? last : at - 1;
      else if (event.key === 'Home') to = 0;
      else if (event.key === 'End') to = last;
      else if (typeahead && event.key.length === 1 && event.key !== ' ' && !event.metaKey && !event.ctrlKey) {
        to = typeaheadTarget(entries.map((entry) => entry.dataset.label ?? entry.textContent ?? ''), at, event.key);
        if (to < 0) return;
      } else return;
      event.preventDefault();
      focusEntry(entries[to]);
    };
    root.addEventListener('keydown', onKeyDown);
    return () => root.removeEventListener('keydown', onKeyDown);
  }, [open, menu, closeAndReturn]);

  return closeAndReturn;
}
