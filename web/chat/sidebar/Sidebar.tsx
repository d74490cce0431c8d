import { useEffect, useMemo, useRef, useState, type ReactNode, type RefObject } from 'react';
import { AccountMenu, type AccountUser } from '../../app/account/AccountMenu';
import type { ConversationGroup, ConversationSummary } from '../../app/api-types';
import { Wordmark } from '../../app/brand-marks';
import { usePlatform } from '../../app/providers';
import { Portal } from '../../app/ui/Portal';
import { ConversationList } from './ConversationList';
import { ConversationMenu } from './ConversationMenu';
import type { RowContext } from './ConversationRows';
import { GroupMenu } from './GroupMenu';
import type { SidebarHandlers } from './handlers';
import { sidebarLayout } from './sections';
import { SidebarNav } from './SidebarNav';
import { SidebarSearch } from './SidebarSearch';
import { useCollapse } from './use-collapse';
import { useRowState } from './use-row-state';

export type { SidebarHandlers };

export interface SidebarProps {
  conversations: readonly ConversationSummary[];
  groups?: readonly ConversationGroup[];
  activeId?: string | null;
  tituloAnimado?: string | null;
  user: AccountUser;
  renderHeader?(args: { collapsed: boolean; toggle(): void }): ReactNode;
  searchOpen: boolean;
  // The text the list is filtered by.
  searchText?: string;
  searchRef?: RefObject<HTMLInputElement | null>;
  onOpenGlobalSearch?(): void;
  showArchived?: boolean;
  onNewChat(): void;
  onOpenWorkTasks?(): void;
  onOpenSettings?(section?: string): void;
  onSignOut(): void;
  onNavigate?(): void;
  hasMore?: boolean;
  loadingMore?: boolean;
  handlers: SidebarHandlers;
}

// The chat screen's left column: navigation, search, the conversations (pinned, groups, dated or
// archived), their menus and the account menu. It owns display state only; every change of data
// goes through the handlers.
export function Sidebar({
  conversations,
  groups = [],
  activeId,
  tituloAnimado,
  user,
  renderHeader,
  searchOpen,
  searchText = '',
  searchRef,
  onOpenGlobalSearch,
  showArchived = false,
  onNewChat,
  onOpenWorkTasks,
  onOpenSettings,
  onSignOut,
  onNavigate,
  hasMore,
  loadingMore,
  handlers,
}: SidebarProps) {
  const platform = usePlatform();
  const column = useRef<HTMLElement>(null);
  const { collapsed, movement, toggle } = useCollapse(searchOpen, column);
  const [now, setNow] = useState<number | null>(null);
  const rows = useRowState();

  // Taken once, so the sections do not move at midnight while the column stays mounted.
  useEffect(() => setNow(Date.now()), []);

  const layout = useMemo(() => sidebarLayout(conversations, groups, now), [conversations, groups, now]);

  const go = (path: string) => {
    platform.navigate(path);
    onNavigate?.();
  };
  // Leaving the column for another surface counts as navigating.
  const thenNavigated = (action: (() => void) | undefined) =>
    action &&
    (() => {
      action();
      onNavigate?.();
    });

  const context: RowContext = { activeId, tituloAnimado, rows, handlers, go };
  const menuConversation = rows.menu ? conversations.find((conversation) => conversation.id === rows.menu?.id) : undefined;
  const menuGroup = rows.groupMenu ? groups.find((group) => group.id === rows.groupMenu?.id) : undefined;
  const { onToggleArchived } = handlers;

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
      <SidebarNav
        searchOpen={searchOpen}
        onNewChat={onNewChat}
        onToggleSearch={handlers.onToggleSearch}
        go={go}
        onOpenWorkTasks={thenNavigated(onOpenWorkTasks)}
      />
      {searchOpen && (
        <SidebarSearch
          searchRef={searchRef}
          onSearch={handlers.onSearch}
          onToggleSearch={handlers.onToggleSearch}
          onOpenGlobalSearch={thenNavigated(onOpenGlobalSearch)}
        />
      )}
      <ConversationList
        conversations={conversations}
        groups={groups}
        layout={layout}
        showArchived={showArchived}
        searching={searchText.trim() !== ''}
        hasMore={hasMore}
        loadingMore={loadingMore}
        context={context}
      />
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
        {rows.menu && menuConversation && (
          <ConversationMenu
            conversation={menuConversation}
            position={rows.menu.position}
            groups={groups}
            archivedView={showArchived}
            deleteArmed={rows.deletion.armed === menuConversation.id}
            close={rows.closeMenu}
            onRename={() => rows.setEditing(menuConversation.id)}
            onPin={handlers.onPin}
            onNewGroup={handlers.onCreateGroup ? () => rows.setNamingGroup(true) : undefined}
            onMoveToGroup={handlers.onMoveToGroup}
            onArchive={handlers.onArchive}
            onUnarchive={handlers.onUnarchive}
            onDelete={handlers.onDelete}
            armDelete={() => rows.deletion.arm(menuConversation.id)}
          />
        )}
      </Portal>
      <Portal>
        {rows.groupMenu && menuGroup && (
          <GroupMenu
            group={menuGroup}
            position={rows.groupMenu.position}
            deleteArmed={rows.groupDeletion.armed === menuGroup.id}
            close={rows.closeGroupMenu}
            armDelete={() => rows.groupDeletion.arm(menuGroup.id)}
            onRename={() => rows.setEditingGroup(menuGroup.id)}
            onEditMemory={handlers.onEditGroupMemory}
            onDelete={handlers.onDeleteGroup}
          />
        )}
      </Portal>
    </aside>
  );
}
