import { createStore } from 'zustand/vanilla';
import { useStore } from 'zustand';
import type { Attachment, ModelRecord } from '../app/api-types';
import type { ChatMessage, CitationPart } from '../app/message-types';

// The start-up notice of the self-hosted model.
export interface StartupNotice {
  texto: string;
  inicio: number;
  alternativa?: ModelRecord;
}

// A message handed back to the composer after a failed send; `n` grows with every hand-back.
export interface HandedBack {
  texto: string;
  anexos: Attachment[];
  n: number;
}

export interface ChatState {
  conversationId: string | null;
  messages: ChatMessage[];
  // The first message drawn: a long thread being opened is all in `messages` at once, and drawn
  // from its end back to its start a slice at a time.
  shownFrom: number;
  // The messages before this index were drawn by the opening, in slices; the list keeps them in
  // groups of their own, so that a slice added above never touches the rows already drawn.
  openedBefore: number;
  streamingId: string | null;
  streamingText: string;
  streamingCitations: CitationPart[];
  streamingTool: string | null;
  streamingStatus: string | null;
  streamingArranque: StartupNotice | null;
  pending: boolean;
  stopping: boolean;
  error: string | null;
  errorCode: string | null;
  devolvida: HandedBack | null;

  setThread(conversationId: string | null, messages: ChatMessage[]): void;
  openThread(conversationId: string, messages: ChatMessage[], onLoaded: () => void): () => void;
  showPendingUser(message: ChatMessage): void;
  esperar(messages?: ChatMessage[]): void;
  pedirParagem(): void;
  dropMessage(id: string): void;
  startStreaming(assistantId: string, userMessage?: ChatMessage): void;
  setStreamingText(text: string): void;
  setStreamingCitations(citations: CitationPart[]): void;
  setStreamingTool(tool: string | null): void;
  setStreamingStatus(status: string | null): void;
  setStreamingArranque(notice: StartupNotice | null): void;
  finishStreaming(message: ChatMessage): void;
  failStreaming(text: string, partial?: ChatMessage, code?: string): void;
  devolverAoComposer(texto: string, anexos: Attachment[]): void;
  limparDevolvida(): void;
  reset(): void;
}

const noStream = {
  streamingId: null,
  streamingText: '',
  streamingCitations: [] as CitationPart[],
  streamingTool: null,
  streamingStatus: null,
  streamingArranque: null,
};

function withMessage(messages: ChatMessage[], message: ChatMessage | undefined): ChatMessage[] {
  if (!message || messages.some((m) => m.id === message.id)) return messages;
  return [...messages, message];
}

function sameNotice(a: StartupNotice | null, b: StartupNotice | null): boolean {
  if (a === b) return true;
  return !!a && !!b && a.texto === b.texto && a.inicio === b.inicio && a.alternativa === b.alternativa;
}

const threadState = (conversationId: string | null, messages: ChatMessage[], shownFrom: number) => ({
  conversationId,
  messages,
  shownFrom,
  stopping: false,
  ...noStream,
  error: null,
});

let handBacks = 0;

// A long thread is drawn newest first, a slice per step, so that opening it never holds the page
// for long; the list follows the end meanwhile.
const openingSlice = 12;
const openingStepMs = 16;

// The open conversation. Components subscribe to single fields with `useChatStore`; the sending
// logic reads and writes it with getState/setState.
export const chatStore = createStore<ChatState>()((set, get) => ({
  conversationId: null,
  messages: [],
  shownFrom: 0,
  openedBefore: 0,
  ...noStream,
  pending: false,
  stopping: false,
  error: null,
  errorCode: null,
  devolvida: null,

  // The same conversation keeps its groups of rows: its reloaded thread is drawn in the same rows.
  setThread: (conversationId, messages) =>
    set((s) => ({ ...threadState(conversationId, messages, 0), openedBefore: s.conversationId === conversationId ? s.openedBefore : 0 })),

  // Calls `onLoaded` once the whole thread is drawn; stops when the thread is replaced, or when
  // the returned function is called. Each step moves one index: the thread is never copied.
  openThread: (conversationId, messages, onLoaded) => {
    let shownFrom = Math.max(0, messages.length - openingSlice);
    set({ ...threadState(conversationId, messages, shownFrom), openedBefore: shownFrom });
    let timer: ReturnType<typeof setTimeout> | undefined;
    const step = () => {
      const state = get();
      if (state.conversationId !== conversationId || state.shownFrom !== shownFrom) return;
      if (shownFrom === 0) {
        onLoaded();
        return;
      }
      shownFrom = Math.max(0, shownFrom - openingSlice);
      set({ shownFrom });
      timer = setTimeout(step, openingStepMs);
    };
    if (shownFrom > 0) timer = setTimeout(step, openingStepMs);
    else onLoaded();
    return () => clearTimeout(timer);
  },

  showPendingUser: (message) =>
    set((s) => ({ pending: true, error: null, messages: withMessage(s.messages, message) })),

  esperar: (messages) => set(messages ? { pending: true, error: null, messages } : { pending: true, error: null }),

  pedirParagem: () => set((s) => (s.streamingId !== null || s.pending ? { stopping: true } : s)),

  dropMessage: (id) => set((s) => ({ messages: s.messages.filter((m) => m.id !== id), pending: false })),

  startStreaming: (assistantId, userMessage) =>
    set((s) => ({
      ...noStream,
      streamingId: assistantId,
      pending: false,
      error: null,
      messages: withMessage(s.messages, userMessage),
    })),

  setStreamingText: (streamingText) => set({ streamingText }),
  setStreamingCitations: (streamingCitations) => set({ streamingCitations }),
  setStreamingTool: (streamingTool) => set({ streamingTool }),

  setStreamingStatus: (status) => set((s) => (s.streamingStatus === status ? s : { streamingStatus: status })),

  setStreamingArranque: (notice) =>
    set((s) => (sameNotice(s.streamingArranque, notice) ? s : { streamingArranque: notice })),

  finishStreaming: (message) =>
    set((s) => ({
      messages: [...s.messages, message],
      ...(message.id === s.streamingId ? { ...noStream, stopping: false } : {}),
    })),

  failStreaming: (text, partial, code) =>
    set((s) => ({
      pending: false,
      ...(partial
        ? { messages: [...s.messages, partial], error: null, errorCode: null }
        : { error: text, errorCode: code ?? null }),
      ...(!partial || partial.id === s.streamingId ? { ...noStream, stopping: false } : {}),
    })),

  devolverAoComposer: (texto, anexos) => set({ devolvida: { texto, anexos, n: ++handBacks } }),

  limparDevolvida: () => set({ devolvida: null }),

  reset: () =>
    set({
      conversationId: null,
      messages: [],
      shownFrom: 0,
      openedBefore: 0,
      streamingId: null,
      streamingText: '',
      streamingArranque: null,
      pending: false,
      stopping: false,
      error: null,
    }),
}));

export function useChatStore<T>(selector: (state: ChatState) => T): T {
  return useStore(chatStore, selector);
}
