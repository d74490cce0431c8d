import type { ConversationGroup } from '../../app/api-types';

// Every change the sidebar asks for: search, the archived view, paging, and the changes to a
// conversation or a group. An entry left out hides what would call it.
export interface SidebarHandlers {
  onToggleSearch(): void;
  onSearch(text: string): void;
  onToggleArchived?(): void;
  onLoadMore?(): void;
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
}
