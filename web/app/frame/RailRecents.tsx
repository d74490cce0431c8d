import { Search } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import type { ConversationSummary } from '../api-types';
import { displayTitle } from '../conversation-title';
import { groupByRecency } from './recency';

export interface RailRecentsProps {
  conversas: readonly ConversationSummary[];
  procurar: string | null;
  onProcurar(text: string | null): void;
  onAbrir(id: string): void;
}

// The rail's recent conversations by recency, with the search field while it is open.
export function RailRecents({ conversas, procurar, onProcurar, onAbrir }: RailRecentsProps) {
  const [now] = useState(() => Date.now());
  const field = useRef<HTMLInputElement>(null);
  const searching = procurar !== null;

  useEffect(() => {
    if (searching) field.current?.focus();
  }, [searching]);

  const query = (procurar ?? '').trim().toLocaleLowerCase();
  const matching = query === '' ? conversas : conversas.filter((c) => displayTitle(c.title).toLocaleLowerCase().includes(query));
  const groups = groupByRecency(matching, now);

  return (
    <div className="vb-rail-recentes">
      {searching ? (
        <div className="vb-search">
          <Search size={14} aria-hidden="true" />
          <input
            ref={field}
            type="text"
            placeholder="Procurar…"
            aria-label="Procurar conversas"
            value={procurar}
            onChange={(event) => onProcurar(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === 'Escape') onProcurar(null);
            }}
          />
        </div>
      ) : null}
      <nav className="vb-conversation-list" aria-label="Conversas">
        {groups.length === 0 ? (
          <p className="vb-sidebar-empty">{query === '' ? 'Ainda não há conversas.' : 'Nenhuma conversa encontrada.'}</p>
        ) : (
          groups.map((group) => (
            <div key={group.title}>
              <p className="vb-section-label">{group.title}</p>
              {group.conversas.map((conversa) => (
                <div key={conversa.id} className="vb-conversation-row">
                  <button type="button" className="vb-conversation" onClick={() => onAbrir(conversa.id)}>
                    <span className="vb-conversation-title-wrap">
                      <span className="vb-conversation-title">{displayTitle(conversa.title)}</span>
                    </span>
                  </button>
                </div>
              ))}
            </div>
          ))
        )}
      </nav>
    </div>
  );
}
