// Whether the sidebars are collapsed: one choice shared by the rail and the chat's sidebar.
export const railCollapsedKey = 'vb-sidebar-collapsed';

export function readRailCollapsed(): boolean {
  try {
    return localStorage.getItem(railCollapsedKey) === '1';
  } catch {
    return false;
  }
}

export function writeRailCollapsed(collapsed: boolean): void {
  try {
    localStorage.setItem(railCollapsedKey, collapsed ? '1' : '0');
  } catch {
    // the choice holds for this rail only
  }
}
