import type { ReactNode } from 'react';
import type { AccountUser } from '../../app/account/AccountMenu';
import { Sidebar } from '../sidebar/Sidebar';
import type { ConversationList } from '../sidebar/use-conversation-list';
import type { ChatMode, ChatWork } from '../work-seam';
import type { Overlays } from './ScreenOverlays';

export interface SidebarHeaderArgs {
  collapsed: boolean;
  toggle(): void;
  mode: ChatMode;
  work: boolean;
  onMode(mode: ChatMode): void;
}

export interface ScreenSidebarProps {
  list: ConversationList;
  currentId: string | null;
  user: AccountUser;
  mode: ChatMode;
  setMode(mode: ChatMode): void;
  work: ChatWork;
  overlays: Overlays;
  onNewChat(): void;
  onOpenSettings(section?: string): void;
  onSignOut(): void;
  renderSidebarHeader?(args: SidebarHeaderArgs): ReactNode;
}

// The sidebar as the chat screen wires it: the working list, its handlers, and the surfaces it opens.
export function ScreenSidebar({
  list,
  currentId,
  user,
  mode,
  setMode,
  work,
  overlays,
  renderSidebarHeader,
  ...actions
}: ScreenSidebarProps) {
  return (
    <Sidebar
      conversations={list.shown}
      groups={list.groups}
      activeId={currentId}
      tituloAnimado={list.animatedTitle}
      user={user}
      renderHeader={
        renderSidebarHeader ? (args) => renderSidebarHeader({ ...args, mode, work: work.available, onMode: setMode }) : undefined
      }
      searchOpen={list.searchOpen}
      searchText={list.search}
      onOpenGlobalSearch={() => overlays.setSearchOpen(true)}
      showArchived={list.showArchived}
      onNewChat={actions.onNewChat}
      onOpenWorkTasks={work.available && work.flags.sessions ? () => overlays.setTasksOpen(true) : undefined}
      onOpenSettings={actions.onOpenSettings}
      onSignOut={actions.onSignOut}
      hasMore={list.hasMore}
      loadingMore={list.loadingMore}
      handlers={list.handlers}
    />
  );
}
