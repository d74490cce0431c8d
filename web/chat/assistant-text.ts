// Pure functions over an assistant reply's text: reasoning tags, download and suggestion
// markers, and conversation titles.
import type { CitationPart, ContentPart } from './types';

const OPEN = '<think>';
const CLOSE = '</think>';

// Whether `index` lies inside a fenced code block or an inline code span.
export function insideCode(text: string, index: number): boolean {
  const lines = text.slice(0, index).split('\n');
  let fences = 0;
  for (const line of lines) if (/^\s*```/.test(line)) fences++;
  if (fences % 2 === 1) return true;
  const current = lines[lines.length - 1].replaceAll('```', '');
  let ticks = 0;
  for (const ch of current) if (ch === '`') ticks++;
  return ticks % 2 === 1;
}

export function indexOutsideCode(text: string, needle: string, start: number): number {
  let index = text.indexOf(needle, start);
  while (index !== -1 && insideCode(text, index)) index = text.indexOf(needle, index + 1);
  return index;
}

export function lastIndexOutsideCode(text: string, needle: string): number {
  let index = text.lastIndexOf(needle);
  while (index !== -1 && insideCode(text, index)) index = index === 0 ? -1 : text.lastIndexOf(needle, index - 1);
  return index;
}

// Moves every piece of reasoning into one leading block, so the renderer can show it apart.
export function normaliseThinking(text: string): { texto: string; corrigido: boolean } {
  const unchanged = { texto: text, corrigido: false };
  // Still writing its first reasoning block (or has none): nothing to move.
  if (!text.includes(CLOSE) && text.indexOf(OPEN, 1) === -1) return unchanged;

  let reasoning = '';
  let rest: string;
  let changed = false;
  if (text.startsWith(OPEN)) {
    const close = text.indexOf(CLOSE);
    if (close === -1) return unchanged;
    reasoning = text.slice(OPEN.length, close);
    rest = text.slice(close + CLOSE.length);
  } else {
    const open = indexOutsideCode(text, OPEN, 0);
    const close = indexOutsideCode(text, CLOSE, 0);
    if (close !== -1 && (open === -1 || close < open)) {
      // The model began with reasoning and left out the opening tag.
      reasoning = text.slice(0, close);
      rest = text.slice(close + CLOSE.length);
      changed = true;
    } else {
      rest = text;
    }
  }

  const gather = (piece: string) => {
    if (piece.trim() === '') return;
    reasoning = reasoning.trim() === '' ? piece.trim() : `${reasoning.trimEnd()}\n\n${piece.trim()}`;
  };

  for (let open = indexOutsideCode(rest, OPEN, 0); open !== -1; open = indexOutsideCode(rest, OPEN, 0)) {
    changed = true;
    const close = rest.indexOf(CLOSE, open + OPEN.length);
    if (close === -1) {
      gather(rest.slice(open + OPEN.length));
      rest = rest.slice(0, open);
      break;
    }
    gather(rest.slice(open + OPEN.length, close));
    rest = rest.slice(0, open) + rest.slice(close + CLOSE.length);
  }

  const lastClose = lastIndexOutsideCode(rest, CLOSE);
  if (lastClose !== -1) {
    gather(rest.slice(0, lastClose).replaceAll(CLOSE, '\n\n'));
    rest = rest.slice(lastClose + CLOSE.length);
    changed = true;
  }

  if (!changed) return unchanged;
  return { texto: `${OPEN}${reasoning}${CLOSE}\n\n${rest.trimStart()}`, corrigido: true };
}

export function stripThinking(text: string): string {
  if (!text.includes(OPEN)) return text;
  let result = text;
  for (let open = result.indexOf(OPEN); open !== -1; open = result.indexOf(OPEN, open)) {
    const close = result.indexOf(CLOSE, open + OPEN.length);
    if (close === -1) {
      result = result.slice(0, open);
      break;
    }
    result = result.slice(0, open) + result.slice(close + CLOSE.length);
  }
  return result.trim();
}

function tidy(text: string): string {
  return text.replace(/\n{3,}/g, '\n\n').trimEnd();
}

export interface DocumentOffer {
  format: 'pdf' | 'docx' | 'pptx' | 'xlsx';
  title: string;
}

const documentMarker = /\[\[documento:(pdf|docx|pptx|xlsx):([^\]\n]{1,120})\]\]/giu;

export function extractDocumentOffer(text: string): { clean: string; doc: DocumentOffer | null } {
  let doc: DocumentOffer | null = null;
  const clean = text.replace(documentMarker, (_marker, format: string, title: string) => {
    doc = { format: format.toLowerCase() as DocumentOffer['format'], title: title.trim() };
    return '';
  });
  return { clean: tidy(clean), doc };
}

const suggestionsMarker = /\[\[sugest(?:oes|ões):([^\]\n]{1,300})\]\]\s*/giu;

export function extractSuggestions(text: string): { clean: string; suggestions: string[] } {
  let list: string | null = null;
  const clean = text.replace(suggestionsMarker, (_marker, items: string) => {
    list = items;
    return '';
  });
  let suggestions: string[] = [];
  if (list !== null) {
    const items: string = list;
    suggestions = items
      .split(items.includes('|') ? '|' : ',')
      .map((item) => item.trim())
      .filter((item) => item.length > 2 && item.length <= 80)
      .slice(0, 3);
  }
  return { clean: tidy(clean), suggestions };
}

// The service names a new conversation "New chat".
export function isDefaultTitle(title: string | null | undefined): boolean {
  const trimmed = title?.trim() ?? '';
  return trimmed === '' || trimmed === 'New chat';
}

export function displayTitle(title: string | null | undefined): string {
  return isDefaultTitle(title) ? 'Nova conversa' : (title as string);
}

export function textOfParts(parts: ContentPart[]): string {
  return parts.map((part) => (part.type === 'text' ? part.text : '')).join('');
}

export function citationsOf(parts: ContentPart[]): CitationPart[] {
  return parts.filter((part): part is CitationPart => part.type === 'citation');
}
