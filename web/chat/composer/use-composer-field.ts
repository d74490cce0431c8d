import { useCallback, useEffect, useRef, type Dispatch, type RefObject, type SetStateAction } from 'react';
import { useFitHeight } from '../../app/ui/fit-height';

const tallest = 200;

function finePointer(): boolean {
  return typeof matchMedia === 'function' && matchMedia('(pointer: fine)').matches;
}

// Puts the caret at the end, or selects the first bracketed place to fill in.
function placeCaret(field: HTMLTextAreaElement, text: string): void {
  field.focus();
  const open = text.indexOf('[');
  const close = open >= 0 ? text.indexOf(']', open) : -1;
  if (close >= 0) field.setSelectionRange(open, close + 1);
  else field.setSelectionRange(text.length, text.length);
}

// The composer's text area: it grows with its text up to a height, takes the focus where the
// pointer is a fine one, and places the caret in a text put into it.
export function useComposerField(
  text: string,
  setText: Dispatch<SetStateAction<string>>,
  inputRef: RefObject<HTMLTextAreaElement | null> | undefined,
) {
  const field = useRef<HTMLTextAreaElement | null>(null);

  useFitHeight(field, text, tallest);

  const takeFocus = useCallback(() => {
    if (finePointer()) field.current?.focus();
  }, []);

  useEffect(takeFocus, [takeFocus]);

  const setField = useCallback(
    (element: HTMLTextAreaElement | null) => {
      field.current = element;
      if (inputRef) inputRef.current = element;
    },
    [inputRef],
  );

  // Replaces the text and places the caret on the next frame; answers the frame's handle.
  const fillIn = (template: string) => {
    setText(template);
    return requestAnimationFrame(() => {
      if (field.current) placeCaret(field.current, template);
    });
  };

  return { setField, takeFocus, fillIn };
}
