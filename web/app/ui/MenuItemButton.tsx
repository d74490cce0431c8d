// One entry of a drop-down menu: icon, label, and a chevron when it opens a submenu in place.
import { ChevronRight } from 'lucide-react';
import type { ReactNode } from 'react';

export function MenuItemButton({
  label,
  icon,
  onClick,
  danger = false,
  expanded,
}: {
  label: string;
  icon: ReactNode;
  onClick(): void;
  danger?: boolean;
  // Set only on an entry that opens a submenu.
  expanded?: boolean;
}) {
  return (
    <button type="button" role="menuitem" className={`vb-menu-item${danger ? ' vb-menu-danger' : ''}`} aria-expanded={expanded} onClick={onClick}>
      <span className="vb-menu-icon" aria-hidden="true">
        {icon}
      </span>
      {label}
      {expanded !== undefined && <ChevronRight size={13} className="vb-export-chevron" aria-hidden />}
    </button>
  );
}
