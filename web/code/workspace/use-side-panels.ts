// The panels beside the workspace's thread (the review and the local browser-task panel): which
// are open, in the order the user brought them up, and how many the body has room for. The thread
// keeps its minimum width: when the open panels do not all fit beside it, the ones brought up last
// show and the others fold (kept, hidden) until there is room or the front one closes; when not
// even one fits, the front panel lies over the thread's edge instead of squeezing it.
import { useCallback, useLayoutEffect, useState, type KeyboardEvent } from 'react';

export type SidePanel = 'review' | 'work';

// The same widths as the column's and the panels' min-width in code-workspace.css.
export const threadMinWidth = 348;
export const panelMinWidth = 300;

export function panelsThatFit(bodyWidth: number): number {
  return Math.max(0, Math.floor((bodyWidth - threadMinWidth) / panelMinWidth));
}

export interface SidePanels {
  // Given to the element that holds the thread and the panels, to measure it.
  bodyRef(element: HTMLElement | null): void;
  // Open: shown, or folded behind the one in front.
  open(panel: SidePanel): boolean;
  shown(panel: SidePanel): boolean;
  // Whether the panel in front lies over the thread, for want of room beside it.
  over: boolean;
  show(panel: SidePanel): void;
  close(panel: SidePanel): void;
  // A shown panel closes; a closed or folded one comes to the front.
  toggle(panel: SidePanel): void;
  // For the body: Escape closes the panel that holds the focus, unless something in it used the key.
  onKeyDown(event: KeyboardEvent): void;
}

function panelOf(target: EventTarget): SidePanel | null {
  const name = target instanceof Element ? target.closest('[data-side-panel]')?.getAttribute('data-side-panel') : null;
  return name === 'review' || name === 'work' ? name : null;
}

export function useSidePanels(onEscaped: () => void): SidePanels {
  const [order, setOrder] = useState<readonly SidePanel[]>([]);
  const [room, setRoom] = useState(2);
  const [body, setBody] = useState<HTMLElement | null>(null);

  useLayoutEffect(() => {
    if (!body) return;
    // A workspace behind another one is not laid out: it keeps the room it had.
    const measure = () => body.clientWidth > 0 && setRoom(panelsThatFit(body.clientWidth));
    measure();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(measure);
    observer.observe(body);
    return () => observer.disconnect();
  }, [body]);

  const front = order.slice(-Math.max(1, room));
  const shown = (panel: SidePanel) => front.includes(panel);
  const show = useCallback((panel: SidePanel) => setOrder((was) => [...was.filter((p) => p !== panel), panel]), []);
  const close = useCallback((panel: SidePanel) => setOrder((was) => was.filter((p) => p !== panel)), []);
  return {
    bodyRef: setBody,
    open: (panel) => order.includes(panel),
    shown,
    over: room === 0 && front.length > 0,
    show,
    close,
    toggle: (panel) => (shown(panel) ? close(panel) : show(panel)),
    onKeyDown: (event) => {
      const panel = panelOf(event.target);
      // An open menu's trigger hears Escape too: the menu closes, the panel stays.
      const menuOpen = event.target instanceof Element && event.target.getAttribute('aria-expanded') === 'true';
      if (event.key !== 'Escape' || event.defaultPrevented || !panel || menuOpen) return;
      event.preventDefault();
      close(panel);
      onEscaped();
    },
  };
}
