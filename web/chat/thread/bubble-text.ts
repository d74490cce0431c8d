// What a message bubble derives from its message: the text to show and to copy, whether a reply
// is only a picture, its duration and time, and the titles of what it exports.
import type { ChatMessage } from '../../app/message-types';
import {
  documentMarker,
  extractDocumentOffer,
  extractSuggestions,
  lineFeeds,
  markerStart,
  offerOf,
  suggestionsMarker,
  type DocumentOffer,
} from '../assistant-text';

// The text shown and copied, without its markers, and the document it offers.
export interface CleanText {
  offer: DocumentOffer | null;
  clean: string;
}

export function cleanText(text: string): CleanText {
  const { clean: withoutOffer, doc } = extractDocumentOffer(text);
  return { offer: doc, clean: extractSuggestions(withoutOffer).clean };
}

const isWhite = (ch: string) => /\s/.test(ch);

// A line start where the text may be cut and each side cleaned alone: the line's first character
// that is not a blank or a tab is neither other white space nor "[" (no marker begins there, so
// the side after keeps that character, and its trailing white space is the whole text's), and,
// when the line is indented, the line before ends in a character that is neither white space nor
// "]" (no run of line feeds and no marker's trailing white space reaches across the cut).
function isCut(text: string, at: number): boolean {
  if (at === 0 || text[at - 1] !== '\n') return false;
  let first = at;
  while (text[first] === ' ' || text[first] === '\t') first++;
  const ch = text[first];
  if (ch === undefined || ch === '[' || isWhite(ch)) return false;
  if (first === at) return true;
  const before = text[at - 2];
  return before !== undefined && before !== ']' && !isWhite(before);
}

// How far back from the end a cut is looked for.
const cutReach = 4096;
// Longer than any marker, in UTF-16 units (a title of 300 characters outside the basic plane).
const markerReach = 1000;

// A cut inside a line, at or before `last` and after `first`: between two characters that are not
// white space (no run of line feeds or marker's trailing white space reaches across), the second
// not "[", with no "[[" close enough before it to open a marker that spans the cut; -1 when none.
function cutInLine(text: string, first: number, last: number): number {
  for (let at = last; at > first; ) {
    if (!isWhite(text[at]) && !isWhite(text[at - 1]) && text[at] !== '[') {
      const from = Math.max(0, at - markerReach);
      const opener = text.slice(from, at + 1).indexOf('[[');
      if (opener === -1) return at;
      at = from + opener - 1;
    } else {
      at--;
    }
  }
  return -1;
}

// The clean text of a reply that grows at its end (the one being written), kept between pieces:
// markers sit on one line and the clean-up of blank lines stops at any character that is not white
// space, so the text before the last cut is cleaned once and each piece cleans only what follows.
// While cleaning changes nothing but the trailing white space, the clean text is a part of the text
// itself and shares its characters: a long reply is held once, not once more as its clean copy.
export class GrowingCleanText {
  private text = '';
  private cut = 0;
  // The text before the cut, cleaned but for the trailing white space, and the last offer in it;
  // null while cleaning left that text as it was.
  private head: string | null = null;
  private headOffer: DocumentOffer | null = null;
  private last: CleanText = { offer: null, clean: '' };

  of(text: string): CleanText {
    if (text === this.text) return this.last;
    if (text.slice(0, this.cut) !== this.text.slice(0, this.cut)) {
      this.cut = 0;
      this.head = null;
      this.headOffer = null;
    }
    this.text = text;
    // Only the end of the text is searched for a cut: each piece costs what it adds, however long
    // the text, and however long its lines.
    const near = Math.max(this.cut, text.length - cutReach);
    let cut = near + text.slice(near).lastIndexOf('\n');
    while (cut >= near && !isCut(text, cut + 1)) cut = cut === 0 ? -1 : text.lastIndexOf('\n', cut - 1);
    let at = cut >= near ? cut + 1 : -1;
    if (at === -1 && near > this.cut) at = cutInLine(text, near, text.length - 1);
    if (at > this.cut) {
      const piece = text.slice(this.cut, at);
      // A piece without the markers' start is not searched for them.
      const withoutMarkers = piece.includes(markerStart)
        ? lineFeeds(
            piece.replace(documentMarker, (_marker, format: string, title: string) => {
              this.headOffer = offerOf(format, title);
              return '';
            }),
          ).replace(suggestionsMarker, '')
        : piece;
      // Cleaning only ever takes characters away: a piece of the same length is unchanged.
      const cleaned = lineFeeds(withoutMarkers);
      if (this.head !== null || cleaned.length !== piece.length) this.head = (this.head ?? text.slice(0, this.cut)) + cleaned;
      this.cut = at;
    }
    const rest = text.slice(this.cut);
    const tail = cleanText(rest);
    const clean =
      this.head === null && rest.startsWith(tail.clean)
        ? text.slice(0, this.cut + tail.clean.length)
        : (this.head ?? text.slice(0, this.cut)) + tail.clean;
    this.last = { offer: tail.offer ?? this.headOffer, clean };
    return this.last;
  }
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
