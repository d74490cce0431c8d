import { LibraryBig, ListChecks, Search, SquarePen } from 'lucide-react';
import { shortcutKeys } from '../../app/platform';

export interface SidebarNavProps {
  searchOpen: boolean;
  onNewChat(): void;
  onToggleSearch(): void;
  go(path: string): void;
  onOpenWorkTasks?(): void;
}

// The sidebar's navigation: a new conversation, the search, the library and the tasks.
export function SidebarNav({ searchOpen, onNewChat, onToggleSearch, go, onOpenWorkTasks }: SidebarNavProps) {
  const hint = shortcutKeys('⇧⌘O');
  return (
    <nav className="vb-nav">
      <button type="button" className="vb-nav-item vb-new-conversation" title={`Nova conversa (${hint})`} onClick={onNewChat}>
        <SquarePen size={16} aria-hidden />
        <span className="vb-nav-label">Nova conversa</span>
        <kbd className="vb-nav-shortcut">{hint}</kbd>
      </button>
      <button
        type="button"
        className={searchOpen ? 'vb-nav-item vb-nav-item-active' : 'vb-nav-item'}
        aria-expanded={searchOpen}
        onClick={onToggleSearch}
      >
        <Search size={16} aria-hidden />
        <span className="vb-nav-label">Pesquisar</span>
      </button>
      <button type="button" className="vb-nav-item" onClick={() => go('/library')}>
        <LibraryBig size={16} aria-hidden />
        <span className="vb-nav-label">Biblioteca</span>
      </button>
      {onOpenWorkTasks && (
        <button
          type="button"
          className="vb-nav-item"
          title="Tarefas VeboWork — a decorrer, à espera de ti e concluídas"
          onClick={onOpenWorkTasks}
        >
          <ListChecks size={16} aria-hidden />
          <span className="vb-nav-label">Tarefas</span>
        </button>
      )}
    </nav>
  );
}
