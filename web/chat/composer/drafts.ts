// Unsent composer text, one entry per conversation ("nova" for one not yet created).
import { keepValue, readKept } from '../../app/storage/kept-values';

const prefix = 'vb-draft-';

export function readDraft(key: string): string | null {
  return readKept(prefix + key);
}

// An empty text removes the entry. Storage that refuses it is told once; the text stays in the box.
export function writeDraft(key: string, text: string): void {
  keepValue(prefix + key, text || null);
}
