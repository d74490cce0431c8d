import { Search, TextSearch } from 'lucide-react';
import type { RefObject } from 'react';
import { shortcutKeys } from '../../app/platform';

export interface SidebarSearchProps {
  searchRef?: RefObject<HTMLInputElement | null>;
  onSearch(text: string): void;
  onToggleSearch(): void;
  onOpenGlobalSearch?(): void;
}

// The search over the conversations' titles, and the way to the search in their messages.
export function SidebarSearch({ searchRef, onSearch, onToggleSearch, onOpenGlobalSearch }: SidebarSearchProps) {
  const keys = shortcutKeys('⌘K');
  return (
    <>
      <div className="vb-search">
        <Search size={15} aria-hidden />
        <input
          ref={searchRef}
          className="vb-search-input"
          placeholder="Procurar…"
          aria-label="Procurar conversas"
          autoFocus
          onChange={(event) => onSearch(event.target.value)}
          onKeyDown={(event) => {
            if (event.key !== 'Escape') return;
            event.preventDefault();
            onSearch('');
            onToggleSearch();
          }}
        />
      </div>
      {onOpenGlobalSearch && (
        <button type="button" className="vb-search-tudo" title={`Atalho: ${keys}`} onClick={onOpenGlobalSearch}>
          <TextSearch size={14} aria-hidden />
          Procurar nas mensagens
          <kbd className="vb-kbd">{keys}</kbd>
        </button>
      )}
    </>
  );
}
