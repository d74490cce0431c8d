import { LibraryBig, Search, SquarePen } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { AccountMenu } from '../account/AccountMenu';
import { readRailCollapsed, writeRailCollapsed } from './rail-collapsed';
import { RailRecents } from './RailRecents';
import type { AppShell } from './shell';
import { SidebarToolbar, type WorkspaceId } from './SidebarToolbar';

export interface AppRailProps {
  shell: AppShell;
  actions?: ReactNode;
  children?: ReactNode;
}

// The left column of the pages other than the chat: links, recent conversations, the account.
export function AppRail({ shell, actions, children }: AppRailProps) {
  const [collapsed, setCollapsed] = useState(readRailCollapsed);
  const [procurar, setProcurar] = useState<string | null>(null);
  const active: WorkspaceId = shell.activePath === '/code' ? 'code' : 'chat';
  const { conversas, onNavigate } = shell;

  const toggle = () => {
    const next = !collapsed;
    setCollapsed(next);
    writeRailCollapsed(next);
  };

  const searchOpen = procurar !== null;
  const links = actions ?? (
    <>
      <button type="button" className="vb-nav-item" onClick={() => onNavigate('/chat')}>
        <SquarePen size={14} aria-hidden="true" />
        <span className="vb-nav-label">Nova conversa</span>
      </button>
      {conversas ? (
        <button
          type="button"
          className={searchOpen ? 'vb-nav-item vb-nav-item-active' : 'vb-nav-item'}
          aria-expanded={searchOpen}
          onClick={() => setProcurar(searchOpen ? null : '')}
        >
          <Search size={14} aria-hidden="true" />
          <span className="vb-nav-label">Pesquisar</span>
        </button>
      ) : null}
      <button
        type="button"
        className="vb-nav-item"
        aria-current={shell.activePath === '/library' ? 'page' : undefined}
        onClick={() => onNavigate('/library')}
      >
        <LibraryBig size={14} aria-hidden="true" />
        <span className="vb-nav-label">Biblioteca</span>
      </button>
    </>
  );

  return (
    <aside className={collapsed ? 'vb-app-rail is-collapsed' : 'vb-app-rail'} aria-label="Navegação da aplicação">
      <SidebarToolbar collapsed={collapsed} onToggle={toggle} active={active} onSelect={(id) => onNavigate(`/${id}`)} />
      <nav className="vb-app-nav vb-nav" aria-label="Páginas">
        {links}
      </nav>
      {!actions && !children && conversas ? (
        <RailRecents
          conversas={conversas}
          procurar={procurar}
          onProcurar={setProcurar}
          onAbrir={(id) => onNavigate(`/chat/${id}`)}
        />
      ) : (
        <div className="vb-rail-projects">{children}</div>
      )}
      <AccountMenu
        user={shell.user}
        onNavigate={onNavigate}
        onSignOut={shell.onSignOut}
        onOpenSettings={(section) => onNavigate(section ? `/settings#${section}` : '/settings')}
      />
    </aside>
  );
}
