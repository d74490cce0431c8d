import { createContext, useContext, type ReactNode } from 'react';
import { createPortal } from 'react-dom';

export interface ChromeSlots {
  sidebar: HTMLElement | null;
  toolbar: HTMLElement | null;
}

// The desktop window's two chrome slots; null outside any DesktopWindow.
export const chromeSlots = createContext<ChromeSlots | null>(null);

// A host that keeps a hidden view mounted turns this off for it, so its portals leave the slots.
export const portalsActive = createContext(true);

function SlotPortal({ slot, children }: { slot: keyof ChromeSlots; children?: ReactNode }) {
  const active = useContext(portalsActive);
  const slots = useContext(chromeSlots);
  if (!active) return null;
  if (!slots) return <>{children}</>;
  const target = slots[slot];
  return target ? createPortal(children, target) : null;
}

export function ToolbarPortal({ children }: { children?: ReactNode }) {
  return <SlotPortal slot="toolbar">{children}</SlotPortal>;
}

export function SidebarPortal({ children }: { children?: ReactNode }) {
  return <SlotPortal slot="sidebar">{children}</SlotPortal>;
}
