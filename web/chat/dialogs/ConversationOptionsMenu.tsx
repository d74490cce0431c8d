// The header's "Opções da conversa": sharing, export, archive, moving to a group and deleting.
// Deleting takes two clicks; only a close from outside (a press elsewhere or Escape) disarms it.
// The menu and the share popover hang from a layer laid over the button at the page's top level:
// the header sits in the window's toolbar strip, which clips whatever reaches below it.
import { Archive, Download, Ellipsis, Folder, Link, Trash2 } from 'lucide-react';
import { Fragment, useCallback, useEffect, useRef, useState, type CSSProperties, type ReactNode, type RefObject } from 'react';
import type { ConversationGroup } from '../../app/api-types';
import { usePlatform } from '../../app/providers';
import { ExitPresence } from '../../app/ui/ExitPresence';
import { MenuItemButton } from '../../app/ui/MenuItemButton';
import { Portal } from '../../app/ui/Portal';
import { useMenuKeys } from '../../app/ui/use-menu-keys';
import { useOutsideClose } from '../../app/ui/use-outside-close';
import { ShareDialog } from './ShareDialog';

export const exportFormats = [
  { label: 'Documento (.pdf)', format: 'pdf' },
  { label: 'Markdown (.md)', format: 'md' },
  { label: 'JSON (.json)', format: 'json' },
] as const;

export interface ConversationOptionsMenuProps {
  conversationId: string;
  podePartilhar: boolean;
  groups: readonly ConversationGroup[];
  onArchive(): void;
  onDelete(): void;
  onMoveToGroup(groupId: string): void;
}

export function ConversationOptionsMenu(props: ConversationOptionsMenuProps) {
  const { conversationId, podePartilhar, groups, onArchive, onDelete, onMoveToGroup } = props;
  const platform = usePlatform();
  const [menuOpen, setMenuOpen] = useState(false);
  const [shareOpen, setShareOpen] = useState(false);
  const [exportOpen, setExportOpen] = useState(false);
  const [groupsOpen, setGroupsOpen] = useState(false);
  const [armed, setArmed] = useState(false);
  const wrap = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const layer = useRef<HTMLDivElement>(null);
  const [anchor, placeAnchor] = useAnchorBox(menuOpen || shareOpen, button);

  const closeMenu = () => {
    setMenuOpen(false);
    setExportOpen(false);
    setGroupsOpen(false);
  };
  const closeAll = useCallback(() => {
    setMenuOpen(false);
    setShareOpen(false);
    setExportOpen(false);
    setGroupsOpen(false);
    setArmed(false);
  }, []);
  useOutsideClose(menuOpen || shareOpen, closeAll, layer, wrap);
  useMenuKeys(menuOpen, menu, { items: '[role="menuitem"]', close: closeAll, trigger: button });

  const item = (label: string, icon: ReactNode, act: () => void, extra: { expanded?: boolean; danger?: boolean } = {}) => (
    <MenuItemButton label={label} icon={icon} onClick={act} danger={extra.danger} expanded={extra.expanded} />
  );

  return (
    <div className="vb-export" ref={wrap}>
      <button
        ref={button}
        type="button"
        className="vb-export-btn"
        aria-label="Opções da conversa"
        title="Opções da conversa"
        aria-haspopup="menu"
        aria-expanded={menuOpen}
        onClick={() => {
          setShareOpen(false);
          if (menuOpen) closeMenu();
          else {
            placeAnchor();
            setMenuOpen(true);
          }
        }}
      >
        <Ellipsis size={16} aria-hidden />
      </button>
      <Portal>
        <div ref={layer} className="vb-export-layer" style={anchor}>
          <ExitPresence>
            {menuOpen && (
              <div ref={menu} className="vb-menu" role="menu" aria-label="Opções da conversa">
                {podePartilhar &&
                  item('Partilhar', <Link size={14} />, () => {
                    closeMenu();
                    setShareOpen(true);
                  })}
                {item('Exportar', <Download size={14} />, () => setExportOpen((open) => !open), { expanded: exportOpen })}
                {exportOpen && (
                  <div className="vb-menu-section" role="group" aria-label="Exportar">
                    {exportFormats.map(({ label, format }) => (
                      <Fragment key={format}>
                        {item(label, null, () => {
                          closeMenu();
                          platform.download?.(`/api/conversations/${encodeURIComponent(conversationId)}/export?format=${format}`, {
                            title: 'Exportar conversa',
                            folder: 'documents',
                          });
                        })}
                      </Fragment>
                    ))}
                  </div>
                )}
                <hr className="vb-menu-sep" />
                {item('Arquivar', <Archive size={14} />, () => {
                  closeMenu();
                  onArchive();
                })}
                {groups.length > 0 &&
                  item('Mover para grupo', <Folder size={14} />, () => setGroupsOpen((open) => !open), { expanded: groupsOpen })}
                {groupsOpen && groups.length > 0 && (
                  <div className="vb-menu-section" role="group" aria-label="Mover para grupo">
                    {groups.map((group) => (
                      <Fragment key={group.id}>
                        {item(group.name, <Folder size={14} />, () => {
                          closeMenu();
                          onMoveToGroup(group.id);
                        })}
                      </Fragment>
                    ))}
                  </div>
                )}
                {item(
                  armed ? 'Apagar mesmo?' : 'Apagar',
                  <Trash2 size={14} />,
                  () => {
                    if (!armed) {
                      setArmed(true);
                      return;
                    }
                    closeMenu();
                    onDelete();
                  },
                  { danger: true },
                )}
              </div>
            )}
          </ExitPresence>
          <ExitPresence>{shareOpen && <ShareDialog conversationId={conversationId} />}</ExitPresence>
        </div>
      </Portal>
    </div>
  );
}

// The box of the button in the window, taken when a popup opens and again when the window resizes.
function useAnchorBox(open: boolean, button: RefObject<HTMLElement | null>): [CSSProperties | undefined, () => void] {
  const [box, setBox] = useState<CSSProperties>();
  const place = useCallback(() => {
    const rect = button.current?.getBoundingClientRect();
    if (rect) setBox({ top: rect.top, left: rect.left, width: rect.width, height: rect.height });
  }, [button]);
  useEffect(() => {
    if (!open) return;
    window.addEventListener('resize', place);
    return () => window.removeEventListener('resize', place);
  }, [open, place]);
  return [box, place];
}
