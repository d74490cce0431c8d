// A text box whose text lives in the box itself, not in React's state. A controlled text area
// renders its owner at every key and rewrites its default text with the whole text, in the key's
// event and again after it, which a busy machine cannot keep up with; here a key renders nothing
// unless the one thing drawn from the text changes: whether it holds only blanks.
import { useCallback, useRef, useState, type RefObject } from 'react';

export interface FieldText {
  // The text in the box now (not as of the last render).
  current(): string;
  // Takes note of the text the box now holds: a key, a paste, a cut (its change event).
  show(text: string): void;
  // Puts a text into the box from code.
  put(text: string): void;
  // Whether the box holds only blanks.
  blank: boolean;
}

// `shown` follows every text taken note of, typed or put.
export function useFieldText(field: RefObject<HTMLTextAreaElement | null>, shown: (text: string) => void): FieldText {
  const text = useRef('');
  const [blank, setBlank] = useState(true);
  // Asked of React only when it changes: the same value set right after a change still renders.
  const blankNow = useRef(true);

  const show = useCallback(
    (value: string) => {
      text.current = value;
      const isBlank = !/\S/.test(value);
      if (isBlank !== blankNow.current) {
        blankNow.current = isBlank;
        setBlank(isBlank);
      }
      shown(value);
    },
    [shown],
  );

  const put = useCallback(
    (value: string) => {
      if (field.current) field.current.value = value;
      show(value);
    },
    [field, show],
  );

  const current = useCallback(() => text.current, []);
  return { current, show, put, blank };
}
