// One message of a conversation, as the service's thread and the chat store hold it.

export interface TextPart {
  type: 'text';
  text: string;
  workTaskId?: string;
}

// An image from a stored file or carried inline; a created image also says how it was made.
export interface ImagePart {
  type: 'image';
  mediaType: string;
  source: { kind: 'file'; fileId: string } | { kind: 'base64'; data: string };
  generation?: { background?: string };
}

export interface FilePart {
  type: 'file';
  fileId: string;
  fileName: string;
  mediaType: string;
  documentId?: string;
}

// One source, with the fields the service sends in the stream's `citations` event.
export interface CitationPart {
  type: 'citation';
  [field: string]: unknown;
}

export type ContentPart = TextPart | ImagePart | FilePart | CitationPart;

export type MessageStatus = 'complete' | 'stopped' | 'error' | 'streaming';

export interface ChatMessage {
  id: string;
  conversationId: string;
  parentId: string | null;
  siblingIndex?: number;
  siblingCount?: number;
  siblingIds?: string[];
  role: 'user' | 'assistant';
  content: ContentPart[];
  text: string;
  model: string | null;
  status: MessageStatus;
  inputTokens: number;
  outputTokens: number;
  costUsd: number;
  error: string | null;
  generationMs?: number | null;
  createdAt: string;
}
