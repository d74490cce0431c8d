// The surfaces the chat screen opens around the open conversation: the conversation options menu,
// the global search, the shortcuts sheet, the group memory editor and the canvas panel.
export { CanvasPanel } from '../canvas/CanvasPanel';
export { canvasDocFromText, type CanvasDocument } from '../canvas/canvas-document';
export { ConversationOptionsMenu } from '../dialogs/ConversationOptionsMenu';
export { GlobalSearch } from '../dialogs/GlobalSearch';
export { GroupMemoryDialog } from '../dialogs/GroupMemoryDialog';
export { ShortcutsSheet } from '../dialogs/ShortcutsSheet';
