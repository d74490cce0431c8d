import { Archive, ChevronRight, CircleQuestionMark, LogOut, Settings, SlidersHorizontal, type LucideIcon } from 'lucide-react';
import { useCallback, useId, useRef, useState, type ReactNode } from 'react';
import { ExitPresence } from '../ui/ExitPresence';
import { initialsOf } from '../ui/text';
import { opensOnArrows, useMenuKeys } from '../ui/use-menu-keys';
import { useOutsideClose } from '../ui/use-outside-close';

export interface AccountUser {
  name?: string | null;
  email: string;
}

export interface AccountMenuProps {
  user: AccountUser;
  onNavigate(path: string): void;
  onSignOut(): void;
  onOpenSettings?(section?: string): void;
  onOpenArchived?(): void;
}

export function AccountMenuItem({
  icon: Icon,
  label,
  chevron = false,
  onSelect,
}: {
  icon: LucideIcon;
  label: string;
  chevron?: boolean;
  onSelect(): void;
}) {
  return (
    <button type="button" role="menuitem" className="vb-usermenu-item" onClick={onSelect}>
      <Icon size={16} className="vb-usermenu-icon" aria-hidden="true" />
      <span className="vb-usermenu-label">{label}</span>
      {chevron ? <ChevronRight size={14} className="vb-usermenu-chev" aria-hidden="true" /> : null}
    </button>
  );
}

function Avatar({ name }: { name: string }) {
  return (
    <span className="vb-user-avatar" aria-hidden="true">
      {initialsOf(name)}
    </span>
  );
}

// The account button at the foot of a sidebar and the menu it opens. It only navigates and
// calls back; it sends nothing to the service.
export function AccountMenu({ user, onNavigate, onSignOut, onOpenSettings, onOpenArchived }: AccountMenuProps) {
  const [open, setOpen] = useState(false);
  const menuId = useId();
  const block = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const shownName = user.name || user.email;

  const close = useCallback(() => setOpen(false), []);
  useOutsideClose(open, close, block);
  const closeAndRefocus = useMenuKeys(open, menu, { items: '[role="menuitem"]', close, trigger: button, focusOnOpen: true });
  const navigate = (path: string) => {
    closeAndRefocus();
    onNavigate(path);
  };
  const openSettings = (section: string | undefined, fallback: string) => {
    closeAndRefocus();
    if (onOpenSettings) onOpenSettings(section);
    else onNavigate(fallback);
  };

  let entries: ReactNode = null;
  if (open) {
    entries = (
      <div ref={menu} id={menuId} className="vb-usermenu" role="menu" aria-label="Conta e preferências">
        <button type="button" role="menuitem" className="vb-usermenu-header" onClick={() => openSettings('account', '/settings#conta')}>
          <Avatar name={shownName} />
          <span className="vb-usermenu-label">
            <span className="vb-usermenu-name">{shownName}</span>
            {user.name ? <span className="vb-usermenu-sub">{user.email}</span> : null}
          </span>
          <ChevronRight size={14} className="vb-usermenu-chev" aria-hidden="true" />
        </button>
        <div className="vb-usermenu-sep" role="separator" />
        <AccountMenuItem
          icon={SlidersHorizontal}
          label="Personalização"
          onSelect={() => openSettings('personalization', '/settings#personalizacao')}
        />
        <AccountMenuItem icon={Settings} label="Definições" onSelect={() => openSettings(undefined, '/settings')} />
        {onOpenArchived ? (
          <AccountMenuItem
            icon={Archive}
            label="Conversas arquivadas"
            onSelect={() => {
              closeAndRefocus();
              onOpenArchived();
            }}
          />
        ) : null}
        <div className="vb-usermenu-sep" role="separator" />
        <AccountMenuItem icon={CircleQuestionMark} label="Ajuda" chevron onSelect={() => navigate('/help')} />
        <AccountMenuItem
          icon={LogOut}
          label="Terminar sessão"
          onSelect={() => {
            closeAndRefocus();
            onSignOut();
          }}
        />
      </div>
    );
  }

  return (
    <div ref={block} className="vb-sidebar-bottom">
      <ExitPresence>{entries}</ExitPresence>
      <button
        ref={button}
        type="button"
        className="vb-user"
        aria-label={`Abrir menu da conta de ${shownName}`}
        title={shownName}
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        onClick={() => setOpen((was) => !was)}
        onKeyDown={(event) => !open && opensOnArrows(event, () => setOpen(true))}
      >
        <Avatar name={shownName} />
        <span className="vb-user-meta">
          <span className="vb-user-name">{shownName}</span>
        </span>
      </button>
    </div>
  );
}
