// Reading a reply's event stream into the chat store: one screen update per animation frame, the
// events read in slices of page time, and up to three resumes by cursor when the connection breaks. After every wait the reader looks at
// the store again and leaves quietly once its reply is no longer the one streaming.
import type { ChatReply, ChatRequest, ConversationThread } from '../app/api-types';
import type { ChatMessage, CitationPart, ContentPart, TextPart } from '../app/message-types';
import type { chatStore as store } from './chat-store';
import { finalAssistantMessage, type Usage } from './messages';
import { StreamedText } from './streamed-text';
import { nextTask } from '../app/next-task';

// What the chat needs of the service client.
export interface ChatClient {
  send(request: ChatRequest): Promise<ChatReply>;
  // The events of the reply from `cursor` on, a batch at a time.
  resume(messageId: string, cursor: number): AsyncIterable<unknown[]>;
  stop(messageId: string): Promise<void>;
  conversations: {
    get(id: string): Promise<ConversationThread>;
    switchBranch(id: string, messageId: string): Promise<ChatMessage[]>;
  };
}

export interface ChatTiming {
  frame(callback: () => void): number;
  cancelFrame(handle: number): void;
  sleep(ms: number): Promise<void>;
  now(): number;
  // Lets the page draw and answer input before the reading goes on.
  pause(): Promise<void>;
}

export const browserTiming: ChatTiming = {
  ...frameOrTimer(),
  sleep: (ms) => new Promise((done) => setTimeout(done, ms)),
  now: () => performance.now(),
  pause: nextTask,
};

// Events that arrive faster than the page reads them are all queued already: without a pause the
// reading would run on in one task, and neither a frame nor a key would come between.
const sliceMs = 8;

export type ChatStore = typeof store;

export const interruptedText = 'A ligação foi interrompida. Volta a abrir a conversa para retomar.';
export const reconnectingText = 'A restabelecer a ligação…';
const resumeWaitsMs = [250, 500, 1000];

// Each screen update makes the page read the whole text, which the engine then copies into one
// string. A long reply is therefore written less often: past `everyFrameChars` only once it has
// doubled since the last write, so that all those copies together stay within twice the reply
// (a reply with one character past Latin-1 is held at two bytes a character), however long it
// grows. Only its first part is laid out by then.
const everyFrameChars = 1_000_000;
const growthPerWrite = 2;
// Drawing a write costs the page more the longer the text is, so a long text is written at most
// once every `length / charsPerMs` ms (within `longestSpacingMs`): the page's work per second stays
// bounded. A text under `spacedChars` is written every frame, as any ordinary reply.
const spacedChars = 64_000;
const charsPerMs = 4_000;
const longestSpacingMs = 250;
const writeSpacingMs = (length: number) => (length < spacedChars ? 0 : Math.min(longestSpacingMs, length / charsPerMs));

export interface ReadOptions {
  // A resumed reply starts from the text the thread already holds, with its message as the base.
  startText?: string;
  base?: ChatMessage;
  // The model named on a failed reply.
  model: string | null;
  onTitulo?: (conversationId: string, title: string) => void;
}

interface Reading {
  id: string;
  text: StreamedText;
  frame: number | null;
  writtenAt: number;
  ended: boolean;
}

type ChatEvent = { type: string; [field: string]: unknown };

const isEvent = (value: unknown): value is ChatEvent =>
  typeof value === 'object' && value !== null && typeof (value as ChatEvent).type === 'string';
const isEnd = (value: unknown) => isEvent(value) && (value.type === 'done' || value.type === 'error');
const text = (value: unknown) => (typeof value === 'string' ? value : '');
const finite = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : undefined);

// "mcp__github__create_issue" reads "github · create issue"; "web_search" reads "web search".
export function toolLabel(name: string): string {
  const mcp = /^mcp__([^_]+)__(.+)$/.exec(name);
  const readable = (part: string) => part.replace(/[_-]/g, ' ');
  return mcp ? `${mcp[1]} · ${readable(mcp[2])}` : readable(name);
}

// What a reply that failed part-way keeps: its text so far, marked with the error.
function partial(
  chat: ChatStore,
  reading: Reading,
  error: string,
  options: ReadOptions,
  generationMs?: unknown,
): ChatMessage {
  const state = chat.getState();
  return finalAssistantMessage({
    id: reading.id,
    conversationId: state.conversationId ?? '',
    text: reading.text.value,
    citations: state.streamingCitations,
    status: 'error',
    error,
    model: options.model,
    generationMs: finite(generationMs),
    base: options.base,
  });
}

export function createStreamReader(client: ChatClient, chat: ChatStore, timing: ChatTiming) {
  let current: Reading | null = null;
  const streaming = (reading: Reading) => chat.getState().streamingId === reading.id;

  function cancelFrame(reading: Reading): void {
    if (reading.frame !== null) timing.cancelFrame(reading.frame);
    reading.frame = null;
  }

  function write(reading: Reading): void {
    if (!streaming(reading)) return;
    reading.writtenAt = timing.now();
    chat.getState().setStreamingText(reading.text.takeForScreen());
  }

  function writeNow(reading: Reading): void {
    cancelFrame(reading);
    write(reading);
  }

  function scheduleFrame(reading: Reading): void {
    const { length } = reading.text;
    if (reading.frame !== null || (length > everyFrameChars && length < reading.text.writtenLength * growthPerWrite)) return;
    const onFrame = () => {
      if (timing.now() - reading.writtenAt < writeSpacingMs(reading.text.length)) {
        reading.frame = timing.frame(onFrame);
        return;
      }
      reading.frame = null;
      write(reading);
    };
    reading.frame = timing.frame(onFrame);
  }

  // The events of the reply, resumed from the text received so far whenever the stream breaks
  // (an end without "done" or "error" counts as a break), at most three times per reply.
  async function* resuming(reading: Reading, first: AsyncIterable<unknown[]>): AsyncGenerator<unknown[]> {
    let source = first;
    let resumes = 0;
    for (;;) {
      const events = source[Symbol.asyncIterator]();
      let failure: unknown;
      try {
        for (;;) {
          let next: IteratorResult<unknown[]>;
          try {
            next = await events.next();
          } catch (error) {
            failure = error;
            break;
          }
          if (next.done) {
            failure = new Error(interruptedText);
            break;
          }
          yield next.value;
          if (next.value.some(isEnd)) return;
        }
      } finally {
        Promise.resolve(events.return?.()).catch(() => {});
      }
      if (reading.ended || !streaming(reading)) return;
      if (resumes >= resumeWaitsMs.length) throw failure;
      chat.getState().setStreamingStatus(reconnectingText);
      await timing.sleep(resumeWaitsMs[resumes++]);
      if (!streaming(reading)) return;
      source = client.resume(reading.id, reading.text.length);
    }
  }

  function handle(reading: Reading, event: ChatEvent, options: ReadOptions): void {
    const state = chat.getState();
    switch (event.type) {
      case 'delta': {
        const piece = text(event.text);
        if (reading.text.length === 0 && piece !== '') {
          state.setStreamingStatus(null);
          state.setStreamingArranque(null);
        }
        reading.text.add(piece);
        scheduleFrame(reading);
        break;
      }
      case 'status': {
        const status = text(event.text);
        state.setStreamingStatus(status);
        if (event.fase === 'zelto_a_arrancar') {
          const elapsed = Math.max(0, finite(event.decorridoMs) ?? 0);
          const alternativa = event.alternativa as { spec: string; label: string } | undefined;
          state.setStreamingArranque({ texto: status, inicio: Date.now() - elapsed, ...(alternativa ? { alternativa } : {}) });
        } else {
          state.setStreamingArranque(null);
        }
        break;
      }
      case 'citations': {
        const list = Array.isArray(event.citations) ? (event.citations as Record<string, unknown>[]) : [];
        state.setStreamingCitations(list.map((citation): CitationPart => ({ ...citation, type: 'citation' })));
        break;
      }
      case 'tool-call':
        state.setStreamingTool(toolLabel(text(event.name)));
        break;
      case 'tool-result':
        state.setStreamingTool(null);
        break;
      case 'title':
        if (state.conversationId) options.onTitulo?.(state.conversationId, text(event.title));
        break;
      case 'done': {
        const content = Array.isArray(event.content) ? (event.content as ContentPart[]) : undefined;
        const repeated = content?.find(
          (part): part is TextPart => part?.type === 'text' && typeof part.text === 'string' && reading.text.holds(part.text),
        );
        writeNow(reading);
        reading.ended = true;
        state.finishStreaming(
          finalAssistantMessage({
            id: reading.id,
            conversationId: state.conversationId ?? '',
            // The final parts' copy of the text, already one string, rather than the pieces joined.
            text: repeated ? repeated.text : reading.text.value,
            citations: state.streamingCitations,
            status: event.reason === 'stopped' ? 'stopped' : 'complete',
            usage: (event.usage ?? undefined) as Usage | undefined,
            generationMs: finite(event.generationMs),
            model: typeof event.model === 'string' ? event.model : undefined,
            content,
            base: options.base,
          }),
        );
        break;
      }
      case 'error': {
        writeNow(reading);
        reading.ended = true;
        const message = text(event.message);
        state.failStreaming(message, partial(chat, reading, message, options, event.generationMs));
        break;
      }
    }
  }

  // Reads the reply `id` from `events` to its end, whatever happens; failures end in the store.
  async function read(id: string, events: AsyncIterable<unknown[]>, options: ReadOptions): Promise<void> {
    const reading: Reading = { id, text: new StreamedText(options.startText), frame: null, writtenAt: -Infinity, ended: false };
    current = reading;
    try {
      let sliceStart = timing.now();
      for await (const batch of resuming(reading, events)) {
        for (const event of batch) {
          if (!streaming(reading)) return;
          if (isEvent(event)) handle(reading, event, options);
          // Whatever follows the end in its batch is not the reply's.
          if (reading.ended) return;
          if (timing.now() - sliceStart < sliceMs) continue;
          await timing.pause();
          if (!streaming(reading)) return;
          sliceStart = timing.now();
        }
      }
    } catch (error) {
      if (!streaming(reading)) return;
      const failure = error instanceof Error ? error.message : 'erro de ligação';
      writeNow(reading);
      const kept = !reading.ended && reading.text.length > 0 ? partial(chat, reading, failure, options) : undefined;
      chat.getState().failStreaming(failure, kept);
    } finally {
      if (current === reading) {
        cancelFrame(reading);
        current = null;
      }
    }
  }

  return { read };
}

// The next frame, or a timer when frames are held back (a hidden window gets none for long).
function frameOrTimer(fallbackMs = 250): Pick<ChatTiming, 'frame' | 'cancelFrame'> {
  const waiting = new Map<number, { frame: number; timer: ReturnType<typeof setTimeout> }>();
  let last = 0;
  const cancelFrame = (handle: number) => {
    const entry = waiting.get(handle);
    if (!entry) return;
    waiting.delete(handle);
    cancelAnimationFrame(entry.frame);
    clearTimeout(entry.timer);
  };
  const frame = (callback: () => void) => {
    const handle = ++last;
    const run = () => {
      if (!waiting.has(handle)) return;
      cancelFrame(handle);
      callback();
    };
    waiting.set(handle, { frame: requestAnimationFrame(run), timer: setTimeout(run, fallbackMs) });
    return handle;
  };
  return { frame, cancelFrame };
}

