import { useCallback, useEffect, useRef, type RefObject } from 'react';
import { useFitHeightOnRequest } from '../../app/ui/fit-height';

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

// The composer's text area: it grows with its text up to a height (`refit` after each change),
// takes the focus where the pointer is a fine one, and places the caret in a text put into it.
export function useComposerField(inputRef: RefObject<HTMLTextAreaElement | null> | undefined) {
  const field = useRef<HTMLTextAreaElement | null>(null);

  const refit = useFitHeightOnRequest(field, tallest);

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

  // Places the caret in `text`, just put into the box, on the next frame; answers the frame's handle.
  const placeCaretSoon = (text: string) =>
    requestAnimationFrame(() => {
      if (field.current) placeCaret(field.current, text);
    });

  return { field, setField, refit, takeFocus, placeCaretSoon };
}
