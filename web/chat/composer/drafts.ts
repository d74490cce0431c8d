// Unsent composer text, one entry per conversation ("nova" for one not yet created).
const prefix = 'vb-draft-';

export function readDraft(key: string): string | null {
  try {
    return localStorage.getItem(prefix + key);
  } catch {
    return null;
  }
}

// An empty text removes the entry.
export function writeDraft(key: string, text: string): void {
  try {
    if (text) localStorage.setItem(prefix + key, text);
    else localStorage.removeItem(prefix + key);
  } catch {
    // storage full or unavailable: the text stays in the box only
  }
}
