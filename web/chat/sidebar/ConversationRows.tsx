import { ChevronDown, Ellipsis, Folder } from 'lucide-react';
import type { ConversationGroup, ConversationSummary } from '../../app/api-types';
import { displayTitle } from '../../app/conversation-title';
import { usePlatform } from '../../app/providers';
import type { SidebarHandlers } from './handlers';
import { RenameInput } from './RenameInput';
import { TypedTitle } from './TypedTitle';
import type { RowState } from './use-row-state';

// What every row reads: the open conversation, the title being typed in, the row state, the
// handlers, and the way to open a path.
export interface RowContext {
  activeId?: string | null;
  tituloAnimado?: string | null;
  rows: RowState;
  handlers: SidebarHandlers;
  go(path: string): void;
}

// The "…" button of a row: opens its menu at the button, or closes it when it is open.
function RowMenuButton({
  label,
  open,
  onOpen,
  onClose,
}: {
  label: string;
  open: boolean;
  onOpen(rect: DOMRect): void;
  onClose(): void;
}) {
  return (
    <button
      type="button"
      className="vb-conversation-menu"
      aria-label={label}
      aria-haspopup="menu"
      aria-expanded={open}
      onClick={(event) => (open ? onClose() : onOpen(event.currentTarget.getBoundingClientRect()))}
    >
      <Ellipsis size={16} aria-hidden />
    </button>
  );
}

export function ConversationRow({ conversation, context }: { conversation: ConversationSummary; context: RowContext }) {
  const { rows, handlers, activeId, tituloAnimado } = context;
  const platform = usePlatform();
  const title = displayTitle(conversation.title);
  return (
    <div className="vb-conversation-row">
      {rows.editing === conversation.id ? (
        <RenameInput
          initial={title}
          label="Novo título da conversa"
          onDone={(text) => {
            rows.setEditing(null);
            const next = text?.trim();
            if (next && next !== title) handlers.onRename?.(conversation.id, next);
          }}
        />
      ) : (
        <button
          type="button"
          className={conversation.id === activeId ? 'vb-conversation vb-conversation-active' : 'vb-conversation'}
          onPointerDown={() => platform.prefetch?.(`/chat/${conversation.id}`)}
          onClick={() => context.go(`/chat/${conversation.id}`)}
        >
          <span className="vb-conversation-title-wrap">
            <span className="vb-conversation-title">
              <TypedTitle texto={title} animar={conversation.id === tituloAnimado} />
            </span>
          </span>
        </button>
      )}
      <RowMenuButton
        label="Opções"
        open={rows.menu?.id === conversation.id}
        onClose={rows.closeMenu}
        onOpen={(rect) => rows.openMenu(conversation.id, rect)}
      />
    </div>
  );
}

// A group's row, and its conversations under it while it is open.
export function GroupFolder({
  group,
  members,
  context,
}: {
  group: ConversationGroup;
  members: readonly ConversationSummary[];
  context: RowContext;
}) {
  const { rows, handlers } = context;
  const open = rows.expanded.has(group.id);
  return (
    <div className="vb-group">
      <div className="vb-conversation-row">
        {rows.editingGroup === group.id ? (
          <RenameInput
            initial={group.name}
            label="Novo nome do grupo"
            onDone={(text) => {
              rows.setEditingGroup(null);
              const next = text?.trim();
              if (next) handlers.onRenameGroup?.(group.id, next);
            }}
          />
        ) : (
          <button
            type="button"
            className="vb-conversation vb-group-row"
            aria-expanded={open}
            onClick={() => rows.toggleGroup(group.id)}
          >
            {open ? <ChevronDown size={15} aria-hidden /> : <Folder size={15} aria-hidden />}
            <span className="vb-conversation-title">{group.name}</span>
            {members.length > 0 && <span className="vb-group-count">{members.length}</span>}
          </button>
        )}
        <RowMenuButton
          label="Opções do grupo"
          open={rows.groupMenu?.id === group.id}
          onClose={rows.closeGroupMenu}
          onOpen={(rect) => rows.openGroupMenu(group.id, rect)}
        />
      </div>
      {open && (
        <div className="vb-group-children">
          {members.length > 0 ? (
            members.map((conversation) => <ConversationRow key={conversation.id} conversation={conversation} context={context} />)
          ) : (
            <p className="vb-group-empty">Sem conversas — usa «Mover para grupo» numa conversa.</p>
          )}
        </div>
      )}
    </div>
  );
}
