import { Archive, ArchiveRestore, ChevronRight, Folder, FolderInput, FolderPlus, Pin, SquarePen, Trash2, X } from 'lucide-react';
import { useRef, useState, type CSSProperties, type ReactNode, type RefObject } from 'react';
import type { ConversationGroup, ConversationSummary } from '../../app/api-types';
import { useMenuKeys } from '../../app/ui/use-menu-keys';
import { useOutsideClose } from '../../app/ui/use-outside-close';

// Row menu buttons toggle their own menu; a press on one is not "outside".
export const rowMenuButton = '.vb-conversation-menu';

export function CtxItem({
  icon,
  label,
  danger = false,
  active = false,
  className = 'vb-ctx-item',
  onSelect,
  children,
}: {
  icon: ReactNode;
  label: string;
  danger?: boolean;
  active?: boolean;
  className?: string;
  onSelect(): void;
  children?: ReactNode;
}) {
  const classes = [className];
  if (danger) classes.push('vb-ctx-danger');
  if (active) classes.push('vb-ctx-active');
  return (
    <button type="button" role="menuitem" className={classes.join(' ')} onClick={onSelect}>
      {icon}
      <span>{label}</span>
      {children}
    </button>
  );
}

// A menu of the column's rows: a press outside (row menu buttons excepted) or Escape closes it,
// and so does, with `closeOnMove`, any scroll in the page or a window resize. It takes the focus on
// opening and walks its entries with the menu keys. Returns the close that gives the focus back.
export function useRowMenu(open: boolean, close: () => void, menu: RefObject<HTMLElement | null>, closeOnMove: boolean) {
  useOutsideClose(open, close, menu, rowMenuButton, { onMove: closeOnMove });
  return useMenuKeys(open, menu, { items: '[role="menuitem"]', close, focusOnOpen: true });
}

export interface ConversationMenuProps {
  conversation: ConversationSummary;
  position: CSSProperties;
  groups: readonly ConversationGroup[];
  archivedView: boolean;
  deleteArmed: boolean;
  close(): void;
  onRename(): void;
  onPin?(id: string, pinned: boolean): void;
  onNewGroup?(): void;
  onMoveToGroup?(id: string, groupId: string | null): void;
  onArchive?(id: string): void;
  onUnarchive?(id: string): void;
  onDelete?(id: string): void;
  armDelete(): void;
}

export function ConversationMenu({
  conversation,
  position,
  groups,
  archivedView,
  deleteArmed,
  close,
  onRename,
  onPin,
  onNewGroup,
  onMoveToGroup,
  onArchive,
  onUnarchive,
  onDelete,
  armDelete,
}: ConversationMenuProps) {
  const [subOpen, setSubOpen] = useState(false);
  const ref = useRef<HTMLDivElement>(null);
  const closeAndReturn = useRowMenu(true, close, ref, true);
  const id = conversation.id;
  const then = (action: () => void) => () => {
    closeAndReturn();
    action();
  };

  return (
    <div ref={ref} className="vb-ctx-menu" role="menu" style={{ position: 'fixed', ...position }}>
      <CtxItem icon={<SquarePen size={15} aria-hidden />} label="Renomear" onSelect={then(onRename)} />
      {onPin && (
        <CtxItem
          icon={<Pin size={15} aria-hidden />}
          label={conversation.pinned ? 'Desafixar' : 'Fixar'}
          onSelect={then(() => onPin(id, !conversation.pinned))}
        />
      )}
      {onNewGroup && groups.length === 0 && (
        <CtxItem icon={<FolderPlus size={15} aria-hidden />} label="Novo grupo" onSelect={then(onNewGroup)} />
      )}
      {onMoveToGroup && groups.length > 0 && (
        <>
          <CtxItem icon={<FolderInput size={15} aria-hidden />} label="Mover para grupo" onSelect={() => setSubOpen((was) => !was)}>
            <ChevronRight size={14} className={subOpen ? 'vb-ctx-chev vb-ctx-chev-open' : 'vb-ctx-chev'} aria-hidden />
          </CtxItem>
          {subOpen && (
            <div className="vb-ctx-sub" role="group" aria-label="Grupos">
              {groups.map((group) => (
                <CtxItem
                  key={group.id}
                  className="vb-ctx-subitem"
                  active={group.id === conversation.groupId}
                  icon={<Folder size={14} aria-hidden />}
                  label={group.name}
                  onSelect={then(() => onMoveToGroup(id, group.id))}
                />
              ))}
              {conversation.groupId && groups.some((group) => group.id === conversation.groupId) && (
                <CtxItem
                  className="vb-ctx-subitem"
                  icon={<X size={14} aria-hidden />}
                  label="Tirar do grupo"
                  onSelect={then(() => onMoveToGroup(id, null))}
                />
              )}
            </div>
          )}
        </>
      )}
      {archivedView && onUnarchive ? (
        <CtxItem icon={<ArchiveRestore size={15} aria-hidden />} label="Desarquivar" onSelect={then(() => onUnarchive(id))} />
      ) : (
        onArchive && <CtxItem icon={<Archive size={15} aria-hidden />} label="Arquivar" onSelect={then(() => onArchive(id))} />
      )}
      <div className="vb-ctx-sep" role="separator" />
      {onDelete && (
        <CtxItem
          danger
          icon={<Trash2 size={15} aria-hidden />}
          label={deleteArmed ? 'Apagar mesmo?' : 'Apagar'}
          onSelect={deleteArmed ? then(() => onDelete(id)) : armDelete}
        />
      )}
    </div>
  );
}
