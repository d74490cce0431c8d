import { useEffect, useState, type Dispatch, type SetStateAction } from 'react';
import { readDraft, writeDraft } from './drafts';

// The composer's text, kept per conversation under `draftKey`.
export function useDraft(draftKey: string | undefined): [string, Dispatch<SetStateAction<string>>] {
  const [text, setText] = useState('');

  // A draft key seen for the first time fills an empty box with what was stored under it.
  const [draftKeySeen, setDraftKeySeen] = useState<string | undefined | null>(null);
  if (draftKeySeen !== draftKey) {
    setDraftKeySeen(draftKey);
    if (!text && draftKey) {
      const stored = readDraft(draftKey);
      if (stored) setText(stored);
    }
  }

  // Every change is stored at once, so text in the box follows the open conversation.
  useEffect(() => {
    if (draftKey) writeDraft(draftKey, text);
  }, [text, draftKey]);

  return [text, setText];
}
