import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ChatReply, ChatRequest } from '../app/api-types';
import type { ChatMessage } from '../app/message-types';
import { ErroDoServidor } from '../app/server-error';
import * as notices from '../app/ui/toast';
import { reasoningBlockMemory } from '../render/reasoning-memory';
import { message } from '../test/messages-fixture';
import { chatStore } from './chat-store';
import type { ChatClient, ChatTiming } from './stream-reader';
import { toolLabel } from './stream-reader';
import { createChat, type ChatCallbacks } from './use-chat';

// A stream of chat events that the test feeds by hand.
function eventStream() {
  type Item = { value?: unknown; error?: unknown; done?: boolean };
  const queue: Item[] = [];
  let wake: (() => void) | null = null;
  const put = (item: Item) => {
    queue.push(item);
    wake?.();
    wake = null;
  };
  async function* events(): AsyncGenerator<unknown[]> {
    for (;;) {
      while (queue.length === 0) await new Promise<void>((resolve) => (wake = resolve));
      const item = queue.shift() as Item;
      if (item.error) throw item.error;
      if (item.done) return;
      yield [item.value];
    }
  }
  return {
    events: events(),
    push: (...values: unknown[]) => values.forEach((value) => put({ value })),
    delta: (...pieces: string[]) => pieces.forEach((text) => put({ value: { type: 'delta', text } })),
    cut: () => put({ done: true }),
    fail: (error: unknown) => put({ error }),
  };
}
type EventStream = ReturnType<typeof eventStream>;

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

const settle = async () => {
  for (let i = 0; i < 10; i++) await new Promise((resolve) => setTimeout(resolve, 0));
};

const initialState = chatStore.getState();

let frames: (() => void)[];
let sleeps: number[];
let clock: () => number;
let pauses: number;
let client: {
  send: ReturnType<typeof vi.fn<(request: ChatRequest) => Promise<ChatReply>>>;
  resume: ReturnType<typeof vi.fn<(id: string, cursor: number) => AsyncIterable<unknown[]>>>;
  stop: ReturnType<typeof vi.fn<(id: string) => Promise<void>>>;
  conversations: {
    get: ReturnType<typeof vi.fn<(id: string) => Promise<{ messages: ChatMessage[] }>>>;
    switchBranch: ReturnType<typeof vi.fn<(id: string, messageId: string) => Promise<ChatMessage[]>>>;
  };
};
let replaceUrl: ReturnType<typeof vi.fn<(path: string) => void>>;
let callbacks: ChatCallbacks;
let errorNotice: ReturnType<typeof vi.spyOn>;

const timing: ChatTiming = {
  frame: (callback) => frames.push(callback),
  cancelFrame: (handle) => {
    frames[handle - 1] = () => {};
  },
  sleep: async (ms) => {
    sleeps.push(ms);
  },
  now: () => clock(),
  pause: async () => {
    pauses++;
  },
};

const runFrames = () => frames.splice(0).forEach((frame) => frame());

function chat() {
  return createChat({
    client: client as unknown as ChatClient,
    platform: { replaceUrl },
    callbacks: () => callbacks,
    timing,
  });
}

function reply(stream: EventStream, messageId = 'a1', conversationId = 'c1'): ChatReply {
  return { conversationId, messageId, events: stream.events, disconnect: vi.fn() };
}

beforeEach(() => {
  chatStore.setState(initialState, true);
  frames = [];
  sleeps = [];
  clock = () => 0;
  pauses = 0;
  client = {
    send: vi.fn(),
    resume: vi.fn(),
    stop: vi.fn(async () => {}),
    conversations: { get: vi.fn(), switchBranch: vi.fn() },
  };
  replaceUrl = vi.fn();
  callbacks = { onConversationCreated: vi.fn(), onTitulo: vi.fn() };
  errorNotice = vi.spyOn(notices.toast, 'error').mockImplementation(() => {});
});

afterEach(() => reasoningBlockMemory.clear());

describe('sending and reading a reply', () => {
  it('shows the message at once, writes the text once per frame and stores the final reply', async () => {
    const stream = eventStream();
    client.send.mockResolvedValue(reply(stream));
    const writes: string[] = [];
    chatStore.subscribe((state, before) => {
      if (state.streamingText !== before.streamingText) writes.push(state.streamingText);
    });
    const done = chat().send('Olá', { model: 'mock/m', reasoning: 'low', webSearch: true });
    expect(chatStore.getState().messages.map((m) => m.text)).toEqual(['Olá']);
    expect(chatStore.getState().pending).toBe(true);
    await settle();
    expect(client.send.mock.calls[0][0]).toEqual({
      content: [{ type: 'text', text: 'Olá' }],
      model: 'mock/m',
      reasoning: 'low',
      webSearch: true,
      interfaceInteligente: 3,
    });
    expect(chatStore.getState()).toMatchObject({ conversationId: 'c1', streamingId: 'a1', pending: false });

    stream.delta('Bom ', 'dia', ' a todos');
    await settle();
    expect(frames).toHaveLength(1);
    expect(writes).toEqual([]);
    runFrames();
    expect(writes).toEqual(['Bom dia a todos']);

    stream.push({ type: 'title', title: 'Saudação' });
    stream.delta('!');
    stream.push({ type: 'done', reason: 'complete', usage: { inputTokens: 3, outputTokens: 5 }, generationMs: 900, model: 'mock/m' });
    await done;
    expect(callbacks.onTitulo).toHaveBeenCalledWith('c1', 'Saudação');
    const [, final] = chatStore.getState().messages;
    expect(final).toMatchObject({
      id: 'a1',
      role: 'assistant',
      text: 'Bom dia a todos!',
      status: 'complete',
      content: [{ type: 'text', text: 'Bom dia a todos!' }],
      inputTokens: 3,
      outputTokens: 5,
      generationMs: 900,
      model: 'mock/m',
    });
    expect(chatStore.getState()).toMatchObject({ streamingId: null, streamingText: '', error: null });
    // The new conversation takes its path only once the reply has ended.
    expect(replaceUrl).toHaveBeenCalledWith('/chat/c1');
    expect(callbacks.onConversationCreated).toHaveBeenCalledWith('c1');
  });

  it('writes a reply past a million characters only once it has doubled', async () => {
    const stream = eventStream();
    client.send.mockResolvedValue(reply(stream));
    const written: number[] = [];
    chatStore.subscribe((state, before) => {
      if (state.streamingText !== before.streamingText) written.push(state.streamingText.length);
    });
    // Long texts are written at most every 250 ms: a second passes at every reading of the clock.
    let now = 0;
    clock = () => (now += 1000);
    const done = chat().send('Uma resposta enorme');
    await settle();
    const piece = 'x'.repeat(100_000);
    for (let i = 0; i < 40; i++) {
      stream.delta(piece);
      await settle();
      runFrames();
    }
    stream.push({ type: 'done', content: [{ type: 'text', text: piece.repeat(40) }] });
    await done;
    const everyPiece = Array.from({ length: 10 }, (_, i) => (i + 1) * 100_000);
    expect(written).toEqual([...everyPiece, 2_000_000, 4_000_000, 0]);
    expect(chatStore.getState().messages[1]).toMatchObject({ text: piece.repeat(40), content: [{ type: 'text', text: piece.repeat(40) }] });
  });

  // How many times the store's streamed text has changed since the call.
  const countTextWrites = () => {
    let writes = 0;
    chatStore.subscribe((state, before) => {
      if (state.streamingText !== before.streamingText) writes++;
    });
    return () => writes;
  };

  it('takes a flood of one-character deltas in slices, with one store write per frame', async () => {
    const stream = eventStream();
    client.send.mockResolvedValue(reply(stream));
    const writes = countTextWrites();
    // Every reading of the clock is a millisecond later: the reader must stop for the page.
    let now = 0;
    clock = () => now++;
    const done = chat().send('Olá');
    await settle();
    const pieces = Array.from({ length: 30_000 }, (_, i) => String.fromCharCode(97 + (i % 26)));
    const whole = pieces.join('');
    for (let at = 0; at < pieces.length; at += 5_000) stream.delta(...pieces.slice(at, at + 5_000));
    await settle();
    expect(pauses).toBeGreaterThan(1_000);
    expect(frames.length).toBeLessThanOrEqual(1);
    runFrames();
    expect(writes()).toBe(1);
    expect(chatStore.getState().streamingText).toBe(whole);
    stream.delta('!');
    stream.push({ type: 'done', content: [{ type: 'text', text: `${whole}!` }] });
    await done;
    expect(chatStore.getState().messages[1]).toMatchObject({ text: `${whole}!`, content: [{ type: 'text', text: `${whole}!` }] });
  });

  it('writes a long reply at most every length / 4000 ms, however many frames come', async () => {
    const stream = eventStream();
    client.send.mockResolvedValue(reply(stream));
    const writes = countTextWrites();
    let now = 0;
    clock = () => now;
    const done = chat().send('Olá');
    await settle();
    stream.delta('x'.repeat(400_000));
    await settle();
    runFrames();
    expect(writes()).toBe(1);
    // Ten frames 16 ms apart: 160 ms, room for one more write of a 400,000-character text.
    for (let frame = 0; frame < 10; frame++) {
      stream.delta('y');
      await settle();
      now += 16;
      runFrames();
    }
    expect(writes()).toBe(2);
    stream.push({ type: 'done' });
    await done;
    expect(chatStore.getState().messages[1].text).toBe(`${'x'.repeat(400_000)}${'y'.repeat(10)}`);
  });

  it.each([
    ['the same text', 'Bom dia a todos', 'Bom dia a todos'],
    ['a text that differs in its last piece', 'Bom dia a todas', 'Bom dia a todos'],
    ['a text that differs before it', 'Bom tia a todos', 'Bom dia a todos'],
    ['a longer text', 'Bom dia a todos!', 'Bom dia a todos'],
  ])('stores the streamed text whatever the final parts hold: %s', async (_name, final, stored) => {
    const stream = eventStream();
    client.send.mockResolvedValue(reply(stream));
    const done = chat().send('Olá');
    await settle();
    stream.delta('Bom ', 'dia');
    await settle();
    runFrames();
    stream.delta(' a ', 'todos');
    const content = [null, { type: 'text', text: final }, { type: 'citation', index: 1, title: 'Fonte' }];
    stream.push({ type: 'done', content });
    await done;
    expect(chatStore.getState().messages[1]).toMatchObject({ text: stored, content: [null, { type: 'text', text: final }, content[2]] });
  });

  it('keeps a reply that fails in the stream as a message with its error', async () => {
    const stream = eventStream();
    client.send.mockResolvedValue(reply(stream));
    const done = chat().send('x', { model: 'mock/m' });
    await settle();
    stream.delta('meio');
    stream.push({ type: 'error', message: 'O modelo falhou.', generationMs: 40 });
    await done;
    expect(chatStore.getState().messages[1]).toMatchObject({
      status: 'error',
      text: 'meio',
      error: 'O modelo falhou.',
      model: 'mock/m',
      generationMs: 40,
    });
    expect(chatStore.getState().error).toBeNull();
  });

  it('reads status, start-up, citations and tool events into the store', async () => {
    vi.spyOn(Date, 'now').mockReturnValue(100_000);
    const stream = eventStream();
    client.send.mockResolvedValue(reply(stream));
    void chat().send('x');
    await settle();
    const alternativa = { spec: 'mock/r', label: 'Vebo Ruvel 1' };
    stream.push(
      { type: 'status', text: 'A arrancar', fase: 'zelto_a_arrancar', decorridoMs: 12000, alternativa },
      { type: 'citations', citations: [{ chunkId: 'w', index: 1, title: 'T', url: 'https://a.example' }] },
      { type: 'tool-call', name: 'mcp__github__create_issue' },
    );
    await settle();
    expect(chatStore.getState()).toMatchObject({
      streamingStatus: 'A arrancar',
      streamingArranque: { texto: 'A arrancar', inicio: 88_000, alternativa },
      streamingCitations: [{ type: 'citation', chunkId: 'w', index: 1 }],
      streamingTool: 'github · create issue',
    });
    stream.push({ type: 'tool-result' });
    stream.delta('');
    await settle();
    expect(chatStore.getState().streamingTool).toBeNull();
    expect(chatStore.getState().streamingArranque).not.toBeNull();
    stream.delta('a');
    await settle();
    expect(chatStore.getState()).toMatchObject({ streamingStatus: null, streamingArranque: null });
  });

  it.each([
    ['mcp__github__create_issue', 'github · create issue'],
    ['web_search', 'web search'],
    ['read-file', 'read file'],
  ])('labels the tool %s as %s', (name, label) => {
    expect(toolLabel(name)).toBe(label);
  });

  it('sends nothing for an empty text without attachments', async () => {
    await chat().send('');
    expect(client.send).not.toHaveBeenCalled();
    expect(chatStore.getState().messages).toEqual([]);
  });

  it('sends attachments as image and file parts', async () => {
    const stream = eventStream();
    client.send.mockResolvedValue(reply(stream));
    void chat().send('', {
      attachments: [
        { id: 'f1', fileName: 'a.png', mediaType: 'image/png' },
        { id: 'f2', fileName: 'b.pdf', mediaType: 'application/pdf', documentId: 'd2' },
      ],
      imageGeneration: true,
      temporary: true,
    });
    await settle();
    expect(client.send.mock.calls[0][0]).toEqual({
      content: [
        { type: 'image', mediaType: 'image/png', source: { kind: 'file', fileId: 'f1' } },
        { type: 'file', fileId: 'f2', fileName: 'b.pdf', mediaType: 'application/pdf', documentId: 'd2' },
      ],
      attachmentIds: ['f1', 'f2'],
      temporary: true,
      imageGeneration: true,
      interfaceInteligente: 3,
    });
  });
});

describe('failures before the reply starts', () => {
  it.each([
    ['a network failure', new TypeError('Failed to fetch'), 'Sem ligação ao servidor. Verifica a internet e tenta de novo.', null],
    ['a refusal of the service', new ErroDoServidor('Demasiados pedidos.', 429, 'rate_limited'), 'Demasiados pedidos.', 'rate_limited'],
  ])('%s removes the message and hands the text back', async (_name, failure, text, code) => {
    chatStore.getState().setThread('c1', [message({ id: 'u0', role: 'user', text: 'antes' })]);
    client.send.mockRejectedValue(failure);
    const attachments = [{ id: 'f1', fileName: 'a.txt', mediaType: 'text/plain' }];
    await chat().send('perdida', { attachments });
    const state = chatStore.getState();
    expect(state.messages.map((m) => m.id)).toEqual(['u0']);
    expect(state).toMatchObject({ pending: false, error: text, errorCode: code });
    expect(state.devolvida).toMatchObject({ texto: 'perdida', anexos: attachments });
  });
});

describe('resuming a broken stream', () => {
  it('resumes from the UTF-16 length of the text, waiting longer each time', async () => {
    const first = eventStream();
    const second = eventStream();
    const third = eventStream();
    client.send.mockResolvedValue(reply(first));
    client.resume.mockReturnValueOnce(second.events).mockReturnValueOnce(third.events);
    const done = chat().send('x');
    await settle();
    first.delta('Olá');
    first.cut();
    await settle();
    expect(client.resume).toHaveBeenLastCalledWith('a1', 3);
    expect(chatStore.getState().streamingStatus).toBe('A restabelecer a ligação…');
    second.delta(' 👋');
    second.fail(new TypeError('network error'));
    await settle();
    expect(client.resume).toHaveBeenLastCalledWith('a1', 6);
    expect(sleeps).toEqual([250, 500]);
    third.delta('!');
    third.push({ type: 'done', reason: 'complete' });
    await done;
    expect(chatStore.getState().messages[1]).toMatchObject({ text: 'Olá 👋!', status: 'complete' });
  });

  it.each([
    ['a stream that ends without "done"', (s: EventStream) => s.cut(), 'A ligação foi interrompida. Volta a abrir a conversa para retomar.'],
    ['a refused resume', (s: EventStream) => s.fail(new Error('resume HTTP 404')), 'resume HTTP 404'],
    ['a thrown value that is no error', (s: EventStream) => s.fail('x'), 'erro de ligação'],
  ])('fails after three resumes with %s', async (_name, breakIt, text) => {
    const first = eventStream();
    client.send.mockResolvedValue(reply(first));
    client.resume.mockImplementation(() => {
      const next = eventStream();
      breakIt(next);
      return next.events;
    });
    const done = chat().send('x');
    await settle();
    first.delta('parcial');
    breakIt(first);
    await done;
    expect(sleeps).toEqual([250, 500, 1000]);
    expect(client.resume).toHaveBeenCalledTimes(3);
    const state = chatStore.getState();
    expect(state.messages[1]).toMatchObject({ status: 'error', text: 'parcial', error: text });
    expect(state).toMatchObject({ streamingId: null, error: null });
  });

  it('fails with the text alone when nothing had arrived', async () => {
    const first = eventStream();
    client.send.mockResolvedValue(reply(first));
    client.resume.mockImplementation(() => {
      const next = eventStream();
      next.cut();
      return next.events;
    });
    first.cut();
    await chat().send('x');
    expect(chatStore.getState().messages).toHaveLength(1);
    expect(chatStore.getState().error).toBe('A ligação foi interrompida. Volta a abrir a conversa para retomar.');
  });

  it('picks up a reply that was still being written when the conversation opened', async () => {
    const base = message({ id: 'a9', role: 'assistant', text: 'Já 𝑥', status: 'streaming', model: 'mock/m', parentId: 'u8', siblingCount: 2, siblingIndex: 1, siblingIds: ['a7', 'a9'] });
    const thread = [message({ id: 'u8', role: 'user', text: 'q' }), base];
    chatStore.getState().setThread('c1', thread);
    const stream = eventStream();
    client.resume.mockReturnValue(stream.events);
    const done = chat().resumeIfStreaming(thread);
    expect(client.resume).toHaveBeenCalledWith('a9', 5);
    expect(chatStore.getState()).toMatchObject({ streamingId: 'a9', streamingText: 'Já 𝑥' });
    expect(chatStore.getState().messages.map((m) => m.id)).toEqual(['u8']);
    expect(reasoningBlockMemory.get('a9')).toEqual({ inicio: null, segundos: null, aberto: null });
    stream.delta(' fim');
    stream.push({ type: 'done', reason: 'complete' });
    await done;
    expect(chatStore.getState().messages[1]).toMatchObject({
      id: 'a9',
      text: 'Já 𝑥 fim',
      parentId: 'u8',
      siblingIds: ['a7', 'a9'],
      model: 'mock/m',
      createdAt: base.createdAt,
    });
  });
});

describe('stopping', () => {
  it('sends the stop of a pending request as soon as the reply id is known', async () => {
    const headers = deferred<ChatReply>();
    client.send.mockReturnValue(headers.promise);
    const actions = chat();
    const done = actions.send('x');
    await settle();
    await actions.stop();
    expect(chatStore.getState().stopping).toBe(true);
    expect(client.stop).not.toHaveBeenCalled();
    const stream = eventStream();
    headers.resolve(reply(stream, 'a5'));
    await settle();
    expect(client.stop).toHaveBeenCalledWith('a5');
    stream.push({ type: 'done', reason: 'stopped' });
    await done;
    expect(chatStore.getState().messages[1].status).toBe('stopped');
    expect(chatStore.getState().stopping).toBe(false);
  });

  it('stops a streaming reply at once, and says so when the service refuses', async () => {
    const stream = eventStream();
    client.send.mockResolvedValue(reply(stream, 'a6'));
    const actions = chat();
    void actions.send('x');
    await settle();
    client.stop.mockRejectedValueOnce(new Error(''));
    await actions.stop();
    expect(client.stop).toHaveBeenCalledWith('a6');
    expect(errorNotice).toHaveBeenCalledWith('Não foi possível parar.');
    expect(chatStore.getState().stopping).toBe(false);
  });

  it('stops the streaming reply before a new send, which goes once the store is idle', async () => {
    const old = eventStream();
    const next = eventStream();
    client.send.mockResolvedValueOnce(reply(old, 'a1')).mockResolvedValueOnce(reply(next, 'a2'));
    client.stop.mockImplementation(async () => old.push({ type: 'done', reason: 'stopped' }));
    const actions = chat();
    void actions.send('primeira');
    await settle();
    const second = actions.send('segunda');
    await settle();
    expect(client.stop).toHaveBeenCalledWith('a1');
    expect(client.send).toHaveBeenCalledTimes(2);
    expect(client.send.mock.calls[1][0].conversationId).toBe('c1');
    next.push({ type: 'done' });
    await second;
    expect(chatStore.getState().messages.map((m) => [m.text, m.status])).toEqual([
      ['primeira', 'complete'],
      ['', 'stopped'],
      ['segunda', 'complete'],
      ['', 'complete'],
    ]);
  });

  it('hands the text back when the previous reply does not end after 40 checks', async () => {
    const old = eventStream();
    client.send.mockResolvedValue(reply(old));
    const actions = chat();
    void actions.send('primeira');
    await settle();
    await actions.send('segunda', { attachments: [] });
    expect(sleeps).toEqual(Array(40).fill(100));
    expect(client.send).toHaveBeenCalledTimes(1);
    expect(errorNotice).toHaveBeenCalledWith(
      'A resposta anterior ainda está a terminar. Tenta novamente dentro de instantes.',
    );
    expect(chatStore.getState().devolvida?.texto).toBe('segunda');
  });
});

describe('switching conversation while a reply runs', () => {
  const otherThread = [message({ id: 'x1', role: 'user', text: 'outra', conversationId: 'c2' })];

  it('leaves the new thread untouched by the old reply', async () => {
    const stream = eventStream();
    client.send.mockResolvedValue(reply(stream));
    const done = chat().send('x');
    await settle();
    stream.delta('a');
    chatStore.getState().setThread('c2', otherThread);
    stream.delta('b');
    stream.push({ type: 'done', reason: 'complete' });
    await done;
    runFrames();
    const state = chatStore.getState();
    expect(state.messages).toEqual(otherThread);
    expect(state).toMatchObject({ conversationId: 'c2', streamingText: '', pending: false, error: null });
    expect(replaceUrl).not.toHaveBeenCalled();
  });

  it('drops the pending mark of an abandoned request, so the next send does not wait for it', async () => {
    const headers = deferred<ChatReply>();
    const fresh = eventStream();
    client.send.mockReturnValueOnce(headers.promise).mockResolvedValueOnce(reply(fresh, 'a2', 'c2'));
    const actions = chat();
    const abandoned = actions.send('x');
    await settle();
    chatStore.getState().setThread('c2', otherThread);
    expect(chatStore.getState().pending).toBe(false);

    const next = actions.send('na outra');
    await settle();
    expect(sleeps).toEqual([]);
    expect(client.send).toHaveBeenCalledTimes(2);
    expect(chatStore.getState().streamingId).toBe('a2');

    const late = reply(eventStream(), 'a1');
    headers.resolve(late);
    await abandoned;
    expect(late.disconnect).toHaveBeenCalled();
    expect(chatStore.getState()).toMatchObject({ streamingId: 'a2', conversationId: 'c2' });
    fresh.push({ type: 'done' });
    await next;
  });
});

describe('edit, regenerate and branches', () => {
  const thread = [
    message({ id: 'u1', role: 'user', text: 'primeira' }),
    message({ id: 'a1', role: 'assistant', text: 'resposta', parentId: 'u1', model: 'vebo/dravio-1' }),
    message({
      id: 'u2',
      role: 'user',
      text: 'segunda',
      parentId: 'a1',
      content: [
        { type: 'text', text: 'segunda' },
        { type: 'image', mediaType: 'image/png', source: { kind: 'file', fileId: 'f1' } },
      ],
    }),
    message({ id: 'a2', role: 'assistant', text: 'outra', parentId: 'u2' }),
  ];

  it('edits a message: the thread up to it, the new version, and the reloaded thread', async () => {
    chatStore.getState().setThread('c1', thread);
    const stream = eventStream();
    client.send.mockResolvedValue(reply(stream, 'a3'));
    const reloaded = [thread[0], thread[1], message({ id: 'u3', role: 'user', text: 'nova' })];
    client.conversations.get.mockResolvedValue({ messages: reloaded });
    const done = chat().edit(thread[2], 'nova', { model: 'mock/m' });
    expect(chatStore.getState().messages.map((m) => m.text)).toEqual(['primeira', 'resposta', 'nova']);
    await settle();
    expect(client.send.mock.calls[0][0]).toEqual({
      model: 'mock/m',
      content: [
        { type: 'text', text: 'nova' },
        { type: 'image', mediaType: 'image/png', source: { kind: 'file', fileId: 'f1' } },
      ],
      parentId: 'a1',
      attachmentIds: ['f1'],
      conversationId: 'c1',
      interfaceInteligente: 3,
    });
    stream.push({ type: 'done' });
    await done;
    expect(client.conversations.get).toHaveBeenCalledWith('c1');
    expect(chatStore.getState().messages).toEqual(reloaded);
    expect(chatStore.getState().devolvida).toBeNull();
  });

  it('regenerates a reply, asking for an image when that reply was one', async () => {
    chatStore.getState().setThread('c1', thread);
    client.send.mockRejectedValue(new ErroDoServidor('Recusado.', 400));
    const done = chat().regenerate('a1', { reasoning: 'high' });
    expect(chatStore.getState().messages.map((m) => m.id)).toEqual(['u1']);
    await done;
    expect(client.send.mock.calls[0][0]).toEqual({
      reasoning: 'high',
      content: [{ type: 'text', text: '' }],
      regenerateOf: 'a1',
      imageGeneration: true,
      conversationId: 'c1',
      interfaceInteligente: 3,
    });
    // The failure brings the thread from before the request back, and hands nothing back.
    expect(chatStore.getState().messages).toEqual(thread);
    expect(chatStore.getState()).toMatchObject({ error: 'Recusado.', pending: false, devolvida: null });
  });

  it('switches to another branch of the open conversation', async () => {
    const actions = chat();
    await actions.switchBranch('a1');
    expect(client.conversations.switchBranch).not.toHaveBeenCalled();
    chatStore.getState().setThread('c1', thread);
    client.conversations.switchBranch.mockResolvedValue(thread.slice(0, 2));
    await actions.switchBranch('a1');
    expect(client.conversations.switchBranch).toHaveBeenCalledWith('c1', 'a1');
    expect(chatStore.getState().messages).toEqual(thread.slice(0, 2));
  });
});
