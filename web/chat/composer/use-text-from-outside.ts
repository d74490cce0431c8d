import { useEffect, useRef, type Dispatch, type SetStateAction } from 'react';
import type { Attachment } from '../../app/api-types';
import type { HandedBack } from '../chat-store';

export interface TextFromOutside {
  // A template or a suggestion to put in the box, numbered so that each is taken once.
  preencher: { texto: string; n: number } | null;
  // A message that failed to send, numbered the same way.
  devolvida: HandedBack | null;
  fillIn(text: string): number;
  setText: Dispatch<SetStateAction<string>>;
  // The handed-back message's attachments, and the moment to say it came back.
  onHandedBack(attachments: Attachment[]): void;
}

// Texts that reach the box from outside: a filled-in text replaces what it holds; a message that
// failed to send comes back merged with it.
export function useTextFromOutside({ preencher, devolvida, fillIn, setText, onHandedBack }: TextFromOutside): void {
  const takenFill = useRef<number | null>(null);
  const takenBack = useRef<number | null>(null);
  const handedBack = useRef(onHandedBack);
  handedBack.current = onHandedBack;

  useEffect(() => {
    if (!preencher || preencher.n === takenFill.current) return;
    takenFill.current = preencher.n;
    const frame = fillIn(preencher.texto);
    return () => cancelAnimationFrame(frame);
  }, [preencher]);

  useEffect(() => {
    if (!devolvida || devolvida.n === takenBack.current) return;
    takenBack.current = devolvida.n;
    setText((was) => (was.trim() ? `${devolvida.texto}\n\n${was}` : devolvida.texto));
    handedBack.current(devolvida.anexos);
  }, [devolvida, setText]);
}
