// The keyboard capture over the live frame: keys and typed or pasted text go to the task's site,
// Shift+Escape hands the focus back to the page.
import { useEffect, useRef, type ClipboardEvent, type KeyboardEvent, type RefObject } from 'react';
import { keyDecisionOf, textInputsOf } from './keyboard';
import type { InputSink } from './use-screen-pointer';

const keyboardLabel = 'Teclado do browser da tarefa: o que escreves vai para o site. Shift+Esc para sair.';

interface LiveKeyboardProps {
  area: RefObject<HTMLTextAreaElement | null>;
  input: InputSink;
  // Where Shift+Escape sends the focus.
  releaseTarget: RefObject<HTMLButtonElement | null>;
}

export function LiveKeyboard({ area, input, releaseTarget }: LiveKeyboardProps) {
  const composing = useRef(false);

  // The keyboard takes the focus by itself where the device has a fine pointer.
  useEffect(() => {
    if (window.matchMedia?.('(pointer: fine)').matches) area.current?.focus({ preventScroll: true });
  }, [area]);

  const sendText = (text: string) => {
    for (const piece of textInputsOf(text)) input.current(piece);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    const { key, keyCode, ctrlKey, metaKey, shiftKey, altKey } = event;
    const decision = keyDecisionOf({ key, keyCode, ctrlKey, metaKey, shiftKey, altKey, isComposing: composing.current || event.nativeEvent.isComposing });
    if (decision.kind === 'pass') return;
    // Both are the live view's own: no shortcut of the application (Escape closing the viewer) sees them.
    event.preventDefault();
    event.stopPropagation();
    if (decision.kind === 'release') releaseTarget.current?.focus();
    else input.current(decision.event);
  };
  // Typed text is taken out of the capture as it arrives, but not in the middle of a composition.
  const takeText = () => {
    const field = area.current;
    if (!field || composing.current || field.value === '') return;
    const text = field.value;
    field.value = '';
    sendText(text);
  };
  const onPaste = (event: ClipboardEvent<HTMLTextAreaElement>) => {
    event.preventDefault();
    sendText(event.clipboardData.getData('text'));
  };

  return (
    <textarea
      ref={area}
      className="vb-live-keyboard"
      aria-label={keyboardLabel}
      autoComplete="off"
      autoCorrect="off"
      autoCapitalize="off"
      spellCheck={false}
      onKeyDown={onKeyDown}
      onInput={takeText}
      onCompositionStart={() => (composing.current = true)}
      onCompositionEnd={() => {
        composing.current = false;
        takeText();
      }}
      onPaste={onPaste}
    />
  );
}
