// What the blocks read from the conversation around them: whether they may answer and how, and
// how recommendations are looked up. The message list provides both.
import { createContext, useCallback, useContext, useRef, useState } from 'react';
import type { Recommendation } from '../../app/api-types';

export interface BlockInteractionValue {
  interativo: boolean;
  enviar?: (text: string) => void;
}

// How the blocks of the last reply send a message; every other message gets `interativo` false.
export const BlockInteraction = createContext<BlockInteractionValue>({ interativo: false });

export type RecommendationFetch = (consultas: string[]) => Promise<Recommendation[]>;

// The service client's recommendation look-up, or null when the client has none.
export const RecommendationFetcher = createContext<RecommendationFetch | null>(null);

export interface BlockSend {
  // Sending is possible now.
  pode: boolean;
  // This block has sent its answer.
  enviado: boolean;
  // The block shows its interactive form: it may send, or it has sent.
  ativo: boolean;
  enviar: (text: string) => void;
}

// The send-once state of an answer block. A block that has sent keeps its interactive form,
// marked as sent, after a newer message takes the last place.
export function useBlockSend(): BlockSend {
  const { interativo, enviar: send } = useContext(BlockInteraction);
  const [enviado, setEnviado] = useState(false);
  // A second press before the re-render must not send twice.
  const sent = useRef(false);
  const pode = send !== undefined && interativo && !enviado;
  const enviar = useCallback(
    (text: string) => {
      if (!pode || !send || sent.current || text.trim() === '') return;
      sent.current = true;
      setEnviado(true);
      send(text);
    },
    [pode, send],
  );
  return { pode, enviado, ativo: (send !== undefined && interativo) || enviado, enviar };
}

// "a", "a e b", "a, b e c".
export function joinList(answers: string[]): string {
  if (answers.length <= 1) return answers[0] ?? '';
  return `${answers.slice(0, -1).join(', ')} e ${answers[answers.length - 1]}`;
}
