// What a message bubble derives from its message: the text to show and to copy, whether a reply
// is only a picture, its duration and time, and the titles of what it exports.
import type { ChatMessage } from '../../app/message-types';
import { flattenGenerativeBlocks } from '../../render/generative';
import { extractDocumentOffer, extractSuggestions, type DocumentOffer } from '../assistant-text';

export interface BubbleText {
  offer: DocumentOffer | null;
  clean: string;
  markdown: string;
}

export function bubbleText(text: string): BubbleText {
  const { clean: withoutOffer, doc } = extractDocumentOffer(text);
  const { clean } = extractSuggestions(withoutOffer);
  return { offer: doc, clean, markdown: flattenGenerativeBlocks(clean) };
}

export function workTaskOf(message: Pick<ChatMessage, 'content'>): string | undefined {
  for (const part of message.content) if (part.type === 'text' && part.workTaskId) return part.workTaskId;
  return undefined;
}

export function isImageReply(message: Pick<ChatMessage, 'role' | 'content'>): boolean {
  return message.role === 'assistant' && message.content.some((part) => part.type === 'image');
}

export function isImageOnly(message: Pick<ChatMessage, 'role' | 'content'>, clean: string): boolean {
  const trimmed = clean.trim();
  return isImageReply(message) && (trimmed === '' || /^Imagem criada( com Vebo Dravio)?\.$/.test(trimmed));
}

export function durationText(generationMs: number): string {
  const seconds = Math.max(1, Math.round(generationMs / 1000));
  return seconds < 60 ? `${seconds} s` : `${Math.floor(seconds / 60)} min ${seconds % 60} s`;
}

// Local hours and minutes, two digits each, as "pt-PT" writes them ("09:05"). Built by hand: the
// first date formatter of a page loads its locale data, a pause longer than a frame.
export function timeText(createdAt: string): string | null {
  const date = new Date(createdAt);
  if (Number.isNaN(date.getTime())) return null;
  const twoDigits = (n: number) => String(n).padStart(2, '0');
  return `${twoDigits(date.getHours())}:${twoDigits(date.getMinutes())}`;
}

// The title of an exported reply: its first heading of level 1 to 3 that reads like a title.
export function exportTitle(markdown: string): string {
  for (const line of markdown.split('\n')) {
    const heading = /^#{1,3}\s+(.*)$/.exec(line);
    const title = heading?.[1].replace(/\s+#+\s*$/, '').trim();
    if (title && title.length >= 3 && title.length <= 80) return title;
  }
  return 'Resposta VeboChat';
}

// A reply opens in the canvas when it offers a document, holds fenced code or is long.
export function canOpenCanvas(markdown: string, offer: DocumentOffer | null): boolean {
  return offer !== null || /```[\s\S]*```/.test(markdown) || markdown.length > 280;
}
