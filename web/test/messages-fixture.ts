// A stored message for tests, with every field at its usual value unless given.
import type { ChatMessage } from '../app/message-types';
import { newUserMessage } from '../chat/messages';

export function message(fields: Partial<ChatMessage> & Pick<ChatMessage, 'id' | 'role'>): ChatMessage {
  const parts = fields.text ? [{ type: 'text' as const, text: fields.text }] : [];
  return { ...newUserMessage(parts, 'c1', null), text: '', createdAt: '2026-01-01T10:05:00.000Z', ...fields };
}
