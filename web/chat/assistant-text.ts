// Pure functions over an assistant reply's text: download and suggestion markers, and its parts.
import type { CitationPart, ContentPart } from '../app/message-types';

// Every run of three or more line feeds becomes a blank line. Looked for first with a plain search,
// many times faster than the pattern over a long reply that has none.
export const lineFeeds = (text: string) => (text.includes('\n\n\n') ? text.replace(/\n{3,}/g, '\n\n') : text);

// Both markers begin so: a reply without it has neither, known from one plain search.
export const markerStart = '[[';

function tidy(text: string): string {
  return lineFeeds(text).trimEnd();
}

export interface DocumentOffer {
  format: 'pdf' | 'docx' | 'pptx' | 'xlsx';
  title: string;
}

export const documentMarker = /\[\[documento:(pdf|docx|pptx|xlsx):([^\]\n]{1,120})\]\]/giu;

export const offerOf = (format: string, title: string): DocumentOffer => ({
  format: format.toLowerCase() as DocumentOffer['format'],
  title: title.trim(),
});

export function extractDocumentOffer(text: string): { clean: string; doc: DocumentOffer | null } {
  if (!text.includes(markerStart)) return { clean: tidy(text), doc: null };
  let doc: DocumentOffer | null = null;
  const clean = text.replace(documentMarker, (_marker, format: string, title: string) => {
    doc = offerOf(format, title);
    return '';
  });
  return { clean: tidy(clean), doc };
}

export const suggestionsMarker = /\[\[sugest(?:oes|ões):([^\]\n]{1,300})\]\]\s*/giu;

export function extractSuggestions(text: string): { clean: string; suggestions: string[] } {
  if (!text.includes(markerStart)) return { clean: tidy(text), suggestions: [] };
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

export function textOfParts(parts: ContentPart[]): string {
  return parts.map((part) => (part.type === 'text' ? part.text : '')).join('');
}

export function citationsOf(parts: ContentPart[]): CitationPart[] {
  return parts.filter((part): part is CitationPart => part.type === 'citation');
}
