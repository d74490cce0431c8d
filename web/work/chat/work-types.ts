// The chat screen's modes and the approval modes, shared by the chat and its Work pieces.
export type { ApprovalMode } from '../client/records';

export type ChatMode = 'chat' | 'work' | 'help';
