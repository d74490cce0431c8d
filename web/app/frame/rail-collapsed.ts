// Whether the sidebars are collapsed: one choice shared by the rail and the chat's sidebar.
import { keepValue, readKept } from '../storage/kept-values';

export const railCollapsedKey = 'vb-sidebar-collapsed';

export function readRailCollapsed(): boolean {
  return readKept(railCollapsedKey) === '1';
}

export function writeRailCollapsed(collapsed: boolean): void {
  // Refused storage is told once; the choice holds for this rail only.
  keepValue(railCollapsedKey, collapsed ? '1' : '0');
}
