import { useEffect, useRef, useState, type Dispatch, type SetStateAction } from 'react';
import { readDraft, storeWaitingDraft, writeDraft, writeDraftSoon } from './drafts';

// The composer's text, kept per conversation under `draftKey`. Typing is stored once it pauses;
// a cleared box, another conversation and the composer going away are stored at once.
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

  // Text in the box follows the open conversation: stored under the new key as well, while the
  // one left keeps what was typed in it.
  const storedUnder = useRef<string | undefined>(undefined);
  useEffect(() => {
    if (!draftKey) return;
    if (storedUnder.current !== draftKey) {
      if (storedUnder.current) storeWaitingDraft(storedUnder.current);
      storedUnder.current = draftKey;
      if (text !== (readDraft(draftKey) ?? '')) writeDraft(draftKey, text);
    } else if (text === '') writeDraft(draftKey, text);
    else writeDraftSoon(draftKey, text);
  }, [text, draftKey]);

  useEffect(
    () => () => {
      if (storedUnder.current) storeWaitingDraft(storedUnder.current);
    },
    [],
  );

  return [text, setText];
}
