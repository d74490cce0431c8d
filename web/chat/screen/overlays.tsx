// The surfaces the chat screen opens around the open conversation: the conversation options menu,
// the global search, the shortcuts sheet, the group memory editor and the canvas panel. Each is
// its own module; until one exists, its entry here renders nothing and the screen keeps working.
import type { ComponentType } from 'react';
import type { ConversationGroup } from '../../app/api-types';

export interface CanvasDocument {
  id: number;
  title: string;
  [field: string]: unknown;
}

export const ConversationOptionsMenu: ComponentType<{
  conversationId: string;
  podePartilhar: boolean;
  groups: readonly ConversationGroup[];
  onArchive(): void;
  onDelete(): void;
  onMoveToGroup(groupId: string | null): void;
}> = () => null;

export const GlobalSearch: ComponentType<{
  inicial?: string;
  onClose(): void;
  onOpen(conversationId: string, messageId?: string): void;
}> = () => null;

export const ShortcutsSheet: ComponentType<{ onClose(): void }> = () => null;

export const GroupMemoryDialog: ComponentType<{
  group: ConversationGroup;
  onClose(): void;
  onSave(text: string): void;
}> = () => null;

export const CanvasPanel: ComponentType<{
  doc: CanvasDocument;
  onChange(doc: CanvasDocument): void;
  onClose(): void;
}> = () => null;

export function canvasDocFromText(n: number, text: string, title: string): CanvasDocument {
  return { id: n, title, text };
}
