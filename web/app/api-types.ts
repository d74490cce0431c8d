// Records of the service's API that the chat side of the client reads and sends.
import type { ChatMessage, ContentPart } from './message-types';

export interface ChatRequest {
  content: ContentPart[];
  conversationId?: string;
  model?: string;
  profile?: string;
  reasoning?: string;
  attachmentIds?: string[];
  temporary?: true;
  webSearch?: true;
  imageGeneration?: true;
  parentId?: string | null;
  regenerateOf?: string;
  interfaceInteligente?: number;
}

export interface ChatReply {
  conversationId: string;
  messageId: string;
  // The reply's events, a batch at a time.
  events: AsyncGenerator<unknown[]>;
  disconnect(): void;
}

export interface ConversationSummary {
  id: string;
  title: string;
  pinned: boolean;
  groupId: string | null;
  lastMessageAt: string | null;
  archived?: boolean;
}

export interface ConversationGroup {
  id: string;
  name: string;
  memory: string | null;
}

export interface ConversationThread {
  messages: ChatMessage[];
  [field: string]: unknown;
}

export interface ConversationShare {
  url: string;
  [field: string]: unknown;
}

export interface Attachment {
  id: string;
  fileName: string;
  mediaType: string;
  documentId?: string;
}

export interface ModelRecord {
  spec: string;
  label: string;
  reasoningModes?: string[];
  [field: string]: unknown;
}

export interface Recommendation {
  imagem?: string;
  [field: string]: unknown;
}

export interface SynthesizedSpeech {
  audio: ArrayBuffer;
  format: string;
  sampleRate: number;
}

export interface Artifact {
  id: string;
  [field: string]: unknown;
}

export type WarmupTrigger = 'abrir' | 'visivel' | 'composer' | 'modelo';
