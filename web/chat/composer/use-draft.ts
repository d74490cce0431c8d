import { useCallback, useEffect, useLayoutEffect, useRef, useState, type RefObject, type SetStateAction } from 'react';
import { useFieldText } from '../../app/ui/use-field-text';
import { readDraft, storeWaitingDraft, writeDraft, writeDraftSoon } from './drafts';
import { slashCandidate } from './slash-commands';

export interface DraftText {
  // The text in the box now (not as of the last render).
  current(): string;
  // Puts a text into the box from code.
  set(next: SetStateAction<string>): void;
  // The box's own change: a key, a paste, a cut.
  typed(text: string): void;
  // What the composer draws from the text: whether it holds only blanks, and a short "/…" text.
  blank: boolean;
  slash: string;
}

// The composer's text, kept per conversation under `draftKey`. The text lives in the box itself
// (`useFieldText`), so a key renders nothing unless what the composer draws from it changes.
// Typing is stored once it pauses; a cleared box, another conversation and the composer going
// away are stored at once. `changed` follows every change.
export function useDraft(draftKey: string | undefined, field: RefObject<HTMLTextAreaElement | null>, changed: () => void): DraftText {
  const [slash, setSlash] = useState('');
  const shown = useCallback(
    (value: string) => {
      setSlash(slashCandidate(value));
      changed();
    },
    [changed],
  );
  const box = useFieldText(field, shown);
  // The key the box's text is stored under; none while there is no draft key.
  const storedUnder = useRef<string | undefined>(undefined);
  const keyNow = useRef(draftKey);

  const store = useCallback((value: string) => {
    const key = keyNow.current;
    if (!key || storedUnder.current !== key) return;
    if (value === '') writeDraft(key, value);
    else writeDraftSoon(key, value);
  }, []);

  const { show, put, current } = box;
  const typed = useCallback(
    (value: string) => {
      show(value);
      store(value);
    },
    [show, store],
  );

  const set = useCallback(
    (next: SetStateAction<string>) => {
      const value = typeof next === 'function' ? next(current()) : next;
      put(value);
      store(value);
    },
    [current, put, store],
  );

  // A new draft key fills an empty box with what was stored under it; text in the box follows
  // the open conversation: stored under the new key as well, while the one left keeps its own.
  useLayoutEffect(() => {
    keyNow.current = draftKey;
    if (!draftKey || storedUnder.current === draftKey) return;
    if (storedUnder.current) storeWaitingDraft(storedUnder.current);
    storedUnder.current = draftKey;
    const stored = readDraft(draftKey) ?? '';
    const text = current();
    if (!text) {
      if (stored) put(stored);
    } else if (text !== stored) writeDraft(draftKey, text);
  }, [draftKey, current, put]);

  useEffect(
    () => () => {
      if (storedUnder.current) storeWaitingDraft(storedUnder.current);
    },
    [],
  );

  return { current, set, typed, blank: box.blank, slash };
}
