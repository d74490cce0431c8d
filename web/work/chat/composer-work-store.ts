// What the task view of the open conversation tells the chat's composer (the session it shows),
// and texts that anything may hand to the composer. In memory only; `atual` is never cleared, so
// the chat uses it only while its conversation is the open one.
import { useStore } from 'zustand';
import { createStore } from 'zustand/vanilla';
import type { ApprovalMode } from '../client/records';

export interface ComposerWorkSession {
  conversationId: string;
  sessionId: string;
  modo: ApprovalMode;
  ativa: boolean;
  pergunta: boolean;
}

interface ComposerWorkState {
  atual: ComposerWorkSession | null;
  // `n` counts the hand-overs, so the same text handed twice is applied twice.
  paraOComposer: { texto: string; n: number } | null;
  publicar(summary: ComposerWorkSession): void;
  mudarModo(sessionId: string, modo: ApprovalMode): void;
  porNoComposer(texto: string): void;
}

const sameSession = (a: ComposerWorkSession | null, b: ComposerWorkSession) =>
  !!a &&
  a.conversationId === b.conversationId &&
  a.sessionId === b.sessionId &&
  a.modo === b.modo &&
  a.ativa === b.ativa &&
  a.pergunta === b.pergunta;

export const composerWorkStore = createStore<ComposerWorkState>()((set, get) => ({
  atual: null,
  paraOComposer: null,
  publicar: (summary) => {
    if (!sameSession(get().atual, summary)) set({ atual: { ...summary } });
  },
  mudarModo: (sessionId, modo) => {
    const atual = get().atual;
    if (atual?.sessionId === sessionId && atual.modo !== modo) set({ atual: { ...atual, modo } });
  },
  porNoComposer: (texto) => set((s) => ({ paraOComposer: { texto, n: (s.paraOComposer?.n ?? 0) + 1 } })),
}));

export function useComposerWork<T>(selector: (state: ComposerWorkState) => T): T {
  return useStore(composerWorkStore, selector);
}
