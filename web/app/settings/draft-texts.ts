// The account texts being edited in the settings dialog, kept outside its state: a key in one
// redraws the box, its counter and the save bar that read it, not the whole dialog.
import { useSyncExternalStore } from 'react';

export type DraftName = 'about' | 'instructions';

export interface DraftTexts {
  get(name: DraftName): string;
  set(name: DraftName, text: string): void;
  subscribe(listener: () => void): () => void;
}

export function createDraftTexts(): DraftTexts {
  const texts: Record<DraftName, string> = { about: '', instructions: '' };
  const listeners = new Set<() => void>();
  return {
    get: (name) => texts[name],
    set(name, text) {
      if (texts[name] === text) return;
      texts[name] = text;
      for (const listener of listeners) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

export function useDraftText(drafts: DraftTexts, name: DraftName): string {
  return useSyncExternalStore(drafts.subscribe, () => drafts.get(name));
}
