import {
  Brain,
  ChevronDown,
  ChevronLeft,
  Ellipsis,
  Folder,
  FolderPlus,
  LibraryBig,
  ListChecks,
  Search,
  SquarePen,
  TextSearch,
  Trash2,
} from 'lucide-react';
import { useEffect, useMemo, useRef, useState, type CSSProperties, type ReactNode, type RefObject } from 'react';
import { AccountMenu, type AccountUser } from '../../app/account/AccountMenu';
import type { ConversationGroup, ConversationSummary } from '../../app/api-types';
import { Wordmark } from '../../app/brand-marks';
import { displayTitle } from '../../app/conversation-title';
import { usePlatform } from '../../app/providers';
import { Portal } from '../../app/ui/Portal';
import { ConversationMenu, CtxItem, useRowMenu } from './ConversationMenu';
import { conversationMenuPosition, groupMenuPosition, useArmed } from './menus';
import { RenameInput } from './RenameInput';
import { sidebarLayout } from './sections';
import { TypedTitle } from './TypedTitle';
import { useCollapse } from './use-collapse';

export interface SidebarProps {
  conversations: readonly ConversationSummary[];
  groups?: readonly ConversationGroup[];
  activeId?: string | null;
  tituloAnimado?: string | null;
  user: AccountUser;
  renderHeader?(args: { collapsed: boolean; toggle(): void }): ReactNode;
  searchOpen: boolean;
  searchRef?: RefObject<HTMLInputElement | null>;
  onToggleSearch(): void;
  onSearch(text: string): void;
  onOpenGlobalSearch?(): void;
  showArchived?: boolean;
  onToggleArchived?(): void;
  onNewChat(): void;
  onOpenWorkTasks?(): void;
  onOpenSettings?(section?: string): void;
  onSignOut(): void;
  onNavigate?(): void;
  onRename?(id: string, title: string): void;
  onPin?(id: string, pinned: boolean): void;
  onMoveToGroup?(id: string, groupId: string | null): void;
  onArchive?(id: string): void;
  onUnarchive?(id: string): void;
  onDelete?(id: string): void;
  onCreateGroup?(name: string): void;
  onRenameGroup?(id: string, name: string): void;
  onDeleteGroup?(id: string): void;
  onEditGroupMemory?(group: ConversationGroup): void;
  hasMore?: boolean;
  loadingMore?: boolean;
  onLoadMore?(): void;
}

function shortcutHint(): string {
  return typeof navigator !== 'undefined' && /Mac|iPhone|iPad/.test(navigator.platform) ? '⇧⌘O' : 'Ctrl+Shift+O';
}

function viewport() {
  return { width: window.innerWidth, height: window.innerHeight };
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

// The chat screen's left column: navigation, search, the conversations (pinned, groups, dated or
// archived), their menus and the account menu. It owns display state only; every change of data
// goes through the callbacks.
export function Sidebar(props: SidebarProps) {
  const {
    conversations,
    groups = [],
    activeId,
    tituloAnimado,
    user,
    renderHeader,
    searchOpen,
    searchRef,
    onToggleSearch,
    onSearch,
    onOpenGlobalSearch,
    showArchived = false,
    onToggleArchived,
    onNewChat,
    onOpenWorkTasks,
    onOpenSettings,
    onSignOut,
    onNavigate,
    onRename,
    onCreateGroup,
    onRenameGroup,
    onDeleteGroup,
    onEditGroupMemory,
    hasMore,
    loadingMore,
    onLoadMore,
  } = props;
  const platform = usePlatform();
  const column = useRef<HTMLElement>(null);
  const { collapsed, movement, toggle } = useCollapse(searchOpen, column);
  const [now, setNow] = useState<number | null>(null);
  const [menu, setMenu] = useState<{ id: string; position: CSSProperties } | null>(null);
  const [groupMenu, setGroupMenu] = useState<{ id: string; position: CSSProperties } | null>(null);
  const [editing, setEditing] = useState<string | null>(null);
  const [editingGroup, setEditingGroup] = useState<string | null>(null);
  const [namingGroup, setNamingGroup] = useState(false);
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(new Set());
  const deletion = useArmed();
  const groupDeletion = useArmed();
  const groupMenuRef = useRef<HTMLDivElement>(null);

  // Taken once, so the sections do not move at midnight while the column stays mounted.
  useEffect(() => setNow(Date.now()), []);

  const layout = useMemo(() => sidebarLayout(conversations, groups, now), [conversations, groups, now]);
  const hint = shortcutHint();

  const go = (path: string) => {
    platform.navigate(path);
    onNavigate?.();
  };

  const closeMenu = () => {
    setMenu(null);
    deletion.disarm();
  };
  const closeGroupMenu = () => {
    setGroupMenu(null);
    groupDeletion.disarm();
  };
  useRowMenu(groupMenu !== null, closeGroupMenu, groupMenuRef, false);

  const renderRow = (conversation: ConversationSummary) => {
    const title = displayTitle(conversation.title);
    const menuOpen = menu?.id === conversation.id;
    return (
      <div key={conversation.id} className="vb-conversation-row">
        {editing === conversation.id ? (
          <RenameInput
            initial={title}
            label="Novo título da conversa"
            onDone={(text) => {
              setEditing(null);
              const next = text?.trim();
              if (next && next !== title) onRename?.(conversation.id, next);
            }}
          />
        ) : (
          <button
            type="button"
            className={conversation.id === activeId ? 'vb-conversation vb-conversation-active' : 'vb-conversation'}
            onPointerDown={() => platform.prefetch?.(`/chat/${conversation.id}`)}
            onClick={() => go(`/chat/${conversation.id}`)}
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
          open={menuOpen}
          onClose={closeMenu}
          onOpen={(rect) => {
            deletion.disarm();
            setMenu({ id: conversation.id, position: conversationMenuPosition(rect, viewport()) });
          }}
        />
      </div>
    );
  };

  const renderGroup = (group: ConversationGroup) => {
    const children = layout.byGroup.get(group.id) ?? [];
    const open = expanded.has(group.id);
    const menuOpen = groupMenu?.id === group.id;
    return (
      <div key={group.id} className="vb-group">
        <div className="vb-conversation-row">
          {editingGroup === group.id ? (
            <RenameInput
              initial={group.name}
              label="Novo nome do grupo"
              onDone={(text) => {
                setEditingGroup(null);
                const next = text?.trim();
                if (next) onRenameGroup?.(group.id, next);
              }}
            />
          ) : (
            <button
              type="button"
              className="vb-conversation vb-group-row"
              aria-expanded={open}
              onClick={() =>
                setExpanded((was) => {
                  const next = new Set(was);
                  if (open) next.delete(group.id);
                  else next.add(group.id);
                  return next;
                })
              }
            >
              {open ? <ChevronDown size={15} aria-hidden /> : <Folder size={15} aria-hidden />}
              <span className="vb-conversation-title">{group.name}</span>
              {children.length > 0 && <span className="vb-group-count">{children.length}</span>}
            </button>
          )}
          <RowMenuButton
            label="Opções do grupo"
            open={menuOpen}
            onClose={closeGroupMenu}
            onOpen={(rect) => {
              groupDeletion.disarm();
              setGroupMenu({ id: group.id, position: groupMenuPosition(rect, viewport()) });
            }}
          />
        </div>
        {open && (
          <div className="vb-group-children">
            {children.length > 0 ? (
              children.map(renderRow)
            ) : (
              <p className="vb-group-empty">Sem conversas — usa «Mover para grupo» numa conversa.</p>
            )}
          </div>
        )}
      </div>
    );
  };

  const menuConversation = menu ? conversations.find((conversation) => conversation.id === menu.id) : undefined;
  const menuGroup = groupMenu ? groups.find((group) => group.id === groupMenu.id) : undefined;
  const showGroups = !showArchived && !!onCreateGroup && (groups.length > 0 || namingGroup);

  return (
    <aside
      ref={column}
      className={collapsed ? 'vb-sidebar vb-sidebar-collapsed' : 'vb-sidebar'}
      data-movimento={movement ?? undefined}
    >
      {renderHeader?.({ collapsed, toggle })}
      {!collapsed && (
        <div className="vb-sidebar-brand">
          <Wordmark width={148} />
        </div>
      )}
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
            onClick={() => {
              onOpenWorkTasks();
              onNavigate?.();
            }}
          >
            <ListChecks size={16} aria-hidden />
            <span className="vb-nav-label">Tarefas</span>
          </button>
        )}
      </nav>
      {searchOpen && (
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
      )}
      {searchOpen && onOpenGlobalSearch && (
        <button
          type="button"
          className="vb-search-tudo"
          title="Atalho: Ctrl+K (⌘K no Mac)"
          onClick={() => {
            onOpenGlobalSearch();
            onNavigate?.();
          }}
        >
          <TextSearch size={15} aria-hidden />
          Procurar nas mensagens
          <kbd className="vb-kbd">⌘K</kbd>
        </button>
      )}
      <div className="vb-conversation-list">
        {showGroups && (
          <div className="vb-group-list">
            <div className="vb-section-row">
              <span className="vb-section-label">Grupos</span>
              <button
                type="button"
                className="vb-section-add"
                aria-label="Criar grupo"
                title="Criar grupo"
                onClick={() => setNamingGroup(true)}
              >
                <FolderPlus size={15} aria-hidden />
              </button>
            </div>
            {namingGroup && (
              <RenameInput
                initial=""
                label="Nome do novo grupo"
                placeholder="Nome do grupo…"
                onDone={(text) => {
                  setNamingGroup(false);
                  const name = text?.trim();
                  if (name) onCreateGroup?.(name);
                }}
              />
            )}
            {groups.map(renderGroup)}
          </div>
        )}
        {showArchived && (
          <button type="button" className="vb-nav-item vb-archived-back" title="Voltar às conversas" onClick={onToggleArchived}>
            <ChevronLeft size={16} aria-hidden />
            Arquivadas
          </button>
        )}
        {conversations.length === 0 && (
          <p className="vb-sidebar-empty">{showArchived ? 'Sem conversas arquivadas.' : 'Ainda não há conversas.'}</p>
        )}
        {showArchived ? (
          conversations.map(renderRow)
        ) : (
          <>
            {layout.pinned.length > 0 && (
              <section className="vb-section">
                <h2 className="vb-section-label">Fixadas</h2>
                {layout.pinned.map(renderRow)}
              </section>
            )}
            {layout.sections.map((section) => (
              <section key={section.title} className="vb-section">
                <h2 className="vb-section-label">{section.title}</h2>
                {section.items.map(renderRow)}
              </section>
            ))}
          </>
        )}
        {hasMore && onLoadMore && (
          <button type="button" className="vb-load-more" disabled={loadingMore} onClick={onLoadMore}>
            {loadingMore ? 'A carregar…' : 'Carregar mais'}
          </button>
        )}
      </div>
      <AccountMenu
        user={user}
        onNavigate={go}
        onSignOut={onSignOut}
        onOpenSettings={onOpenSettings}
        onOpenArchived={
          onToggleArchived
            ? () => {
                if (!showArchived) onToggleArchived();
              }
            : undefined
        }
      />
      <Portal>
        {menu && menuConversation && (
          <ConversationMenu
            conversation={menuConversation}
            position={menu.position}
            groups={groups}
            archivedView={showArchived}
            deleteArmed={deletion.armed === menuConversation.id}
            close={closeMenu}
            onRename={() => setEditing(menuConversation.id)}
            onPin={props.onPin}
            onNewGroup={onCreateGroup ? () => setNamingGroup(true) : undefined}
            onMoveToGroup={props.onMoveToGroup}
            onArchive={props.onArchive}
            onUnarchive={props.onUnarchive}
            onDelete={props.onDelete}
            armDelete={() => deletion.arm(menuConversation.id)}
          />
        )}
      </Portal>
      <Portal>
        {groupMenu && menuGroup && (
          <div ref={groupMenuRef} className="vb-ctx-menu" role="menu" style={{ position: 'fixed', ...groupMenu.position }}>
            <CtxItem
              icon={<SquarePen size={15} aria-hidden />}
              label="Renomear"
              onSelect={() => {
                closeGroupMenu();
                setEditingGroup(menuGroup.id);
              }}
            />
            {onEditGroupMemory && (
              <CtxItem
                icon={<Brain size={15} aria-hidden />}
                label="Memória partilhada"
                onSelect={() => {
                  closeGroupMenu();
                  onEditGroupMemory(menuGroup);
                }}
              />
            )}
            <div className="vb-ctx-sep" role="separator" />
            <CtxItem
              danger
              icon={<Trash2 size={15} aria-hidden />}
              label={groupDeletion.armed === menuGroup.id ? 'Apagar mesmo?' : 'Apagar grupo'}
              onSelect={() => {
                if (groupDeletion.armed !== menuGroup.id) {
                  groupDeletion.arm(menuGroup.id);
                  return;
                }
                closeGroupMenu();
                onDeleteGroup?.(menuGroup.id);
              }}
            />
          </div>
        )}
      </Portal>
    </aside>
  );
}
