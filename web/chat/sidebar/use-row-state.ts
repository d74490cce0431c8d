import { useState, type CSSProperties } from 'react';
import { conversationMenuPosition, groupMenuPosition, useArmed } from './menus';

export interface OpenMenu {
  id: string;
  position: CSSProperties;
}

function viewport() {
  return { width: window.innerWidth, height: window.innerHeight };
}

// What the sidebar's rows show besides their data: the row or group being renamed, a group being
// named, the groups that are open, and the open row menu with its armed delete.
export function useRowState() {
  const [menu, setMenu] = useState<OpenMenu | null>(null);
  const [groupMenu, setGroupMenu] = useState<OpenMenu | null>(null);
  const [editing, setEditing] = useState<string | null>(null);
  const [editingGroup, setEditingGroup] = useState<string | null>(null);
  const [namingGroup, setNamingGroup] = useState(false);
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(new Set());
  const deletion = useArmed();
  const groupDeletion = useArmed();

  return {
    menu,
    groupMenu,
    editing,
    editingGroup,
    namingGroup,
    expanded,
    deletion,
    groupDeletion,
    setEditing,
    setEditingGroup,
    setNamingGroup,
    openMenu: (id: string, button: DOMRect) => {
      deletion.disarm();
      setMenu({ id, position: conversationMenuPosition(button, viewport()) });
    },
    closeMenu: () => {
      setMenu(null);
      deletion.disarm();
    },
    openGroupMenu: (id: string, button: DOMRect) => {
      groupDeletion.disarm();
      setGroupMenu({ id, position: groupMenuPosition(button, viewport()) });
    },
    closeGroupMenu: () => {
      setGroupMenu(null);
      groupDeletion.disarm();
    },
    toggleGroup: (id: string) =>
      setExpanded((was) => {
        const next = new Set(was);
        if (was.has(id)) next.delete(id);
        else next.add(id);
        return next;
      }),
  };
}

export type RowState = ReturnType<typeof useRowState>;
