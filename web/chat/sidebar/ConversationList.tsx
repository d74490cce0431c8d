import { ChevronLeft, FolderPlus } from 'lucide-react';
import type { ConversationGroup, ConversationSummary } from '../../app/api-types';
import { ShowMore } from '../../app/ui/ShowMore';
import { useShownCount } from '../../app/ui/use-shown-count';
import { ConversationRow, GroupFolder, type RowContext } from './ConversationRows';
import { RenameInput } from './RenameInput';
import { drawnLayout, type SidebarLayout } from './sections';

// Rows drawn at first, and added by each "Mostrar mais".
export const rowsPerDraw = 200;

export interface ConversationListProps {
  conversations: readonly ConversationSummary[];
  groups: readonly ConversationGroup[];
  layout: SidebarLayout;
  showArchived: boolean;
  // A search text is filtering the list: an empty list then means nothing matched.
  searching?: boolean;
  hasMore?: boolean;
  loadingMore?: boolean;
  context: RowContext;
}

// The groups with their "Criar grupo" button and the field that names a new one.
function GroupList({ groups, layout, context }: Pick<ConversationListProps, 'groups' | 'layout' | 'context'>) {
  const { rows, handlers } = context;
  return (
    <div className="vb-group-list">
      <div className="vb-section-row">
        <span className="vb-section-label">Grupos</span>
        <button
          type="button"
          className="vb-section-add"
          aria-label="Criar grupo"
          title="Criar grupo"
          onClick={() => rows.setNamingGroup(true)}
        >
          <FolderPlus size={15} aria-hidden />
        </button>
      </div>
      {rows.namingGroup && (
        <RenameInput
          initial=""
          label="Nome do novo grupo"
          placeholder="Nome do grupo…"
          onDone={(text) => {
            rows.setNamingGroup(false);
            const name = text?.trim();
            if (name) handlers.onCreateGroup?.(name);
          }}
        />
      )}
      {groups.map((group) => (
        <GroupFolder key={group.id} group={group} members={layout.byGroup.get(group.id) ?? []} context={context} />
      ))}
    </div>
  );
}

function emptyText(searching: boolean, showArchived: boolean): string {
  if (searching) return 'Nenhuma conversa encontrada.';
  return showArchived ? 'Sem conversas arquivadas.' : 'Ainda não há conversas.';
}

// The scrolling part of the sidebar: groups, then the pinned and dated sections, or the archived
// conversations under their back button; at the foot, "Mostrar mais" while rows held are not drawn,
// then "Carregar mais" while pages remain.
export function ConversationList({
  conversations,
  groups,
  layout: wholeLayout,
  showArchived,
  searching = false,
  hasMore,
  loadingMore,
  context,
}: ConversationListProps) {
  const { handlers } = context;
  const shownRows = useShownCount(rowsPerDraw);
  const drawn = drawnLayout(wholeLayout, shownRows.count);
  const layout = drawn.layout;
  const archivedHidden = Math.max(0, conversations.length - shownRows.count);
  const hidden = showArchived ? archivedHidden : drawn.hidden;
  const showGroups = !showArchived && !!handlers.onCreateGroup && (groups.length > 0 || context.rows.namingGroup);
  const row = (conversation: ConversationSummary) => (
    <ConversationRow key={conversation.id} conversation={conversation} context={context} />
  );
  return (
    <div className="vb-conversation-list">
      {showGroups && <GroupList groups={groups} layout={layout} context={context} />}
      {showArchived && (
        <button type="button" className="vb-nav-item vb-archived-back" title="Voltar às conversas" onClick={handlers.onToggleArchived}>
          <ChevronLeft size={16} aria-hidden />
          Arquivadas
        </button>
      )}
      {conversations.length === 0 && (
        <p className="vb-sidebar-empty">{emptyText(searching, showArchived)}</p>
      )}
      {showArchived ? (
        conversations.slice(0, shownRows.count).map(row)
      ) : (
        <>
          {layout.pinned.length > 0 && (
            <section className="vb-section">
              <h2 className="vb-section-label">Fixadas</h2>
              {layout.pinned.map(row)}
            </section>
          )}
          {layout.sections.map((section) => (
            <section key={section.title} className="vb-section">
              <h2 className="vb-section-label">{section.title}</h2>
              {section.items.map(row)}
            </section>
          ))}
        </>
      )}
      <ShowMore hidden={hidden} onMore={shownRows.more} />
      {hidden === 0 && hasMore && handlers.onLoadMore && (
        <button type="button" className="vb-load-more" disabled={loadingMore} onClick={handlers.onLoadMore}>
          {loadingMore ? 'A carregar…' : 'Carregar mais'}
        </button>
      )}
    </div>
  );
}
