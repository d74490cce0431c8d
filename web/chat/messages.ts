// Message records the chat makes on its own side: the user's message shown before the service
// answers, and a reply's final record when its stream ends.
import type { Attachment } from '../app/api-types';
import type { ChatMessage, CitationPart, ContentPart, MessageStatus } from '../app/message-types';
import { textOfParts } from './assistant-text';

export function newUserMessage(parts: ContentPart[], conversationId: string, parentId: string | null): ChatMessage {
  return {
    id: crypto.randomUUID(),
    conversationId,
    parentId,
    role: 'user',
    content: parts,
    text: textOfParts(parts),
    model: null,
    status: 'complete',
    inputTokens: 0,
    outputTokens: 0,
    costUsd: 0,
    error: null,
    createdAt: new Date().toISOString(),
  };
}

export interface Usage {
  inputTokens?: number;
  outputTokens?: number;
}

export interface FinalReply {
  id: string;
  conversationId: string;
  text: string;
  citations: CitationPart[];
  status: MessageStatus;
  error?: string;
  usage?: Usage;
  model?: string | null;
  generationMs?: number | null;
  content?: ContentPart[];
  base?: ChatMessage;
}

// A final part that repeats the streamed text takes that text itself, so that a long reply is held
// once rather than twice.
const sharingText = (parts: ContentPart[], text: string): ContentPart[] =>
  parts.map((part) => (part?.type === 'text' && part.text === text ? { ...part, text } : part));

export function finalAssistantMessage(reply: FinalReply): ChatMessage {
  const { base } = reply;
  const message: ChatMessage = {
    id: reply.id,
    conversationId: reply.conversationId,
    parentId: base?.parentId ?? null,
    role: 'assistant',
    content: reply.content
      ? sharingText(reply.content, reply.text)
      : [...(reply.text ? [{ type: 'text' as const, text: reply.text }] : []), ...reply.citations],
    text: reply.text,
    model: reply.model ?? base?.model ?? null,
    status: reply.status,
    inputTokens: reply.usage?.inputTokens ?? 0,
    outputTokens: reply.usage?.outputTokens ?? 0,
    costUsd: 0,
    error: reply.error ?? null,
    generationMs: reply.generationMs ?? base?.generationMs ?? null,
    createdAt: base?.createdAt ?? new Date().toISOString(),
  };
  if (base?.siblingIndex !== undefined) message.siblingIndex = base.siblingIndex;
  if (base?.siblingCount !== undefined) message.siblingCount = base.siblingCount;
  if (base?.siblingIds !== undefined) message.siblingIds = base.siblingIds;
  return message;
}

// The parts of a message with attachments: images as image parts, everything else as files.
export function attachmentParts(attachments: Attachment[]): ContentPart[] {
  return attachments.map((a): ContentPart =>
    a.mediaType.startsWith('image/')
      ? { type: 'image', mediaType: a.mediaType, source: { kind: 'file', fileId: a.id } }
      : {
          type: 'file',
          fileId: a.id,
          fileName: a.fileName,
          mediaType: a.mediaType,
          ...(a.documentId ? { documentId: a.documentId } : {}),
        },
  );
}

// The file ids of a message's image and file parts.
export function attachmentIdsOf(parts: ContentPart[]): string[] {
  const ids: string[] = [];
  for (const part of parts) {
    if (part.type === 'file') ids.push(part.fileId);
    else if (part.type === 'image' && part.source.kind === 'file') ids.push(part.source.fileId);
  }
  return ids;
}
