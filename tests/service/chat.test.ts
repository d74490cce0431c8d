import { describe, expect, it } from 'vitest';
import { chat, newToken, readEvents, textOf, textPart, serviceForTests } from './support.ts';

const h = serviceForTests();

async function conversation(id: string) {
  return (await (await h.api(`/api/conversations/${id}`)).json()) as {
    conversation: { title: string };
    messages: { id: string; role: string; text: string; status: string; siblingIndex: number; siblingCount: number; siblingIds: string[] }[];
  };
}

describe('chat stream', () => {
  it('streams a new conversation as deltas, a title and done, with the ids in the headers', async () => {
    const reply = await chat(h, { content: textPart('quero uma tabela de preços'), model: 'deepseek/deepseek-v4-flash' });

    expect(reply.status).toBe(200);
    expect(reply.conversationId).not.toBe('');
    expect(reply.messageId).not.toBe('');
    const types = reply.events.map((e) => e.type);
    expect(types[0]).toBe('delta');
    expect(types).toContain('title');
    expect(types.at(-1)).toBe('done');
    const done = reply.events.at(-1)!;
    expect(done).toMatchObject({ reason: 'complete', model: 'deepseek/deepseek-v4-flash' });
    expect(textOf(reply.events)).toContain('|:------|');

    const stored = await conversation(reply.conversationId);
    expect(stored.conversation.title).toBe('Quero uma tabela de preços');
    expect(stored.messages.map((m) => [m.role, m.status])).toEqual([
      ['user', 'complete'],
      ['assistant', 'complete'],
    ]);
    expect(stored.messages[1].text).toBe(textOf(reply.events));
  });

  it.each([
    ['raciocínio', ['delta'], '<think>'],
    ['fontes', ['status', 'citations', 'delta'], '[3]'],
    ['ferramenta', ['tool-call', 'tool-result', 'delta'], '#42'],
    ['matemática', ['delta'], '$$'],
    ['código', ['delta'], '```rust'],
  ])('the keyword %s gives its own reply', async (keyword, firstTypes, marker) => {
    const reply = await chat(h, { content: textPart(`mostra ${keyword}`) });
    expect(reply.events.slice(0, firstTypes.length).map((e) => e.type)).toEqual(firstTypes);
    expect(textOf(reply.events)).toContain(marker);
  });

  it('writes the scripted reply once, in pieces of the size asked for, nesting with the indent', async () => {
    const script = { head: 'Lista:\n', line: '- a\n', times: 4, indent: '\t', tail: 'fim', pieceChars: 5 };
    const control = await h.control('reply', script);
    expect(control.status).toBe(204);
    const reply = await chat(h, { content: textPart('olá') });
    const text = 'Lista:\n- a\n\t- a\n\t\t- a\n\t\t\t- a\nfim';
    expect(textOf(reply.events)).toBe(text);
    expect(reply.events.filter((e) => e.type === 'delta').map((e) => e.text)).toEqual(text.match(/[^]{1,5}/g));
    expect(textOf((await chat(h, { content: textPart('olá') })).events)).toContain('Sou o assistente de testes');
    expect((await h.control('reply', { line: 'x'.repeat(1000), times: 1_000_000 })).status).toBe(400);
  });

  it('reports an in-stream failure with an error event and keeps the partial reply', async () => {
    const reply = await chat(h, { content: textPart('simula uma falha') });
    expect(reply.events.at(-1)).toMatchObject({ type: 'error', message: 'O modelo falhou a meio da resposta.' });
    const stored = await conversation(reply.conversationId);
    expect(stored.messages[1]).toMatchObject({ status: 'error', text: textOf(reply.events) });
  });

  it('refuses an unknown model or attachment and a foreign conversation', async () => {
    for (const body of [
      { content: textPart('olá'), model: 'outro/modelo' },
      { content: [...textPart('olá'), { type: 'file', fileId: 'f999', fileName: 'x.pdf', mediaType: 'application/pdf' }] },
      { content: [] },
    ]) {
      expect((await h.post('/api/chat', body)).status).toBe(400);
    }
    expect((await h.post('/api/chat', { content: textPart('olá'), conversationId: 'c999' })).status).toBe(404);
  });
});

describe('resume and stop', () => {
  // The plain reply begins "Olá! 👋": five units, then a pair of surrogates.
  it.each([
    [3, 3],
    [7, 7],
    [6, 5],
  ])('a stream cut after %i units resumes from the cursor the client holds (%i)', async (cutAfter, held) => {
    await h.control('delay', { eventMs: 5 });
    await h.control('cut', { afterChars: cutAfter });
    const first = await chat(h, { content: textPart('olá') });
    expect(first.broken).toBe(true);
    const partial = textOf(first.events);
    expect(partial.length).toBe(held);

    const resumed = await h.api(`/api/chat/${first.messageId}/stream?cursor=${partial.length}`);
    expect(resumed.status).toBe(200);
    const rest = await readEvents(resumed);
    expect(rest.events.at(-1)).toMatchObject({ type: 'done', reason: 'complete' });

    const stored = await conversation(first.conversationId);
    expect(partial + textOf(rest.events)).toBe(stored.messages[1].text);
    expect(stored.messages[1].text.startsWith('Olá! 👋')).toBe(true);
  });

  it('keeps writing a reply while nobody reads, and the conversation shows it streaming', async () => {
    await h.control('delay', { eventMs: 20 });
    await h.control('cut', { afterChars: 0 });
    const first = await chat(h, { content: textPart('um texto longo') });
    const stored = await conversation(first.conversationId);
    expect(stored.messages[1].status).toBe('streaming');

    await h.control('delay', { eventMs: 0 });
    const rest = await readEvents(await h.api(`/api/chat/${first.messageId}/stream?cursor=0`));
    expect(rest.events.at(-1)).toMatchObject({ type: 'done', reason: 'complete' });
    expect(textOf(rest.events).length).toBeGreaterThan(20_000);
  });

  it('cuts as many streams in a row as asked, resumes included', async () => {
    await h.control('delay', { eventMs: 5 });
    await h.control('cut', { afterChars: 4, streams: 2 });
    const first = await chat(h, { content: textPart('olá') });
    const resume = async (cursor: number) => readEvents(await h.api(`/api/chat/${first.messageId}/stream?cursor=${cursor}`));
    const second = await resume(4);
    expect([first.broken, textOf(first.events).length, second.broken, textOf(second.events).length]).toEqual([true, 4, true, 4]);
    const third = await resume(8);
    expect(third.broken).toBe(false);
    expect(third.events.at(-1)).toMatchObject({ type: 'done' });
  });

  it('refuses a cursor past the text and a reply of another account', async () => {
    const reply = await chat(h, { content: textPart('olá') });
    expect((await h.api(`/api/chat/${reply.messageId}/stream?cursor=100000`)).status).toBe(400);
    expect((await h.api(`/api/chat/${reply.messageId}/stream?cursor=-1`)).status).toBe(400);
    h.token = await newToken(h, { email: 'outra@vebochat.test' });
    expect((await h.api(`/api/chat/${reply.messageId}/stream?cursor=0`)).status).toBe(404);
  });

  it('stops a running reply', async () => {
    await h.control('delay', { eventMs: 10 });
    const response = await h.post('/api/chat', { content: textPart('resposta longa') });
    const messageId = response.headers.get('x-message-id')!;
    expect((await h.post('/api/chat/stop', { messageId })).status).toBe(200);
    const { events } = await readEvents(response);
    expect(events.at(-1)).toMatchObject({ type: 'done', reason: 'stopped' });

    const stored = await conversation(response.headers.get('x-conversation-id')!);
    expect(stored.messages[1]).toMatchObject({ status: 'stopped', text: textOf(events) });
  });

  it('stops a reply before its headers went out: the stream only says it stopped', async () => {
    await h.control('delay', { headersMs: 200 });
    const pending = h.post('/api/chat', { content: textPart('olá') });
    let replyId: string | undefined;
    while (!replyId) {
      const { conversations } = (await (await h.api('/api/conversations')).json()) as { conversations: { id: string }[] };
      if (conversations.length > 0) replyId = (await conversation(conversations[0].id)).messages[1]?.id;
    }
    expect((await h.post('/api/chat/stop', { messageId: replyId })).status).toBe(200);
    const { events } = await readEvents(await pending);
    expect(events.map((e) => e.type)).toEqual(['done']);
    expect(events[0]).toMatchObject({ reason: 'stopped' });
  });
});

describe('branches', () => {
  it('regenerate and edit add versions, and the leaf choice shows the branch asked for', async () => {
    const first = await chat(h, { content: textPart('olá') });
    let thread = (await conversation(first.conversationId)).messages;
    const [question, answer] = thread;

    const again = await chat(h, { conversationId: first.conversationId, content: textPart(''), regenerateOf: answer.id });
    expect(textOf(again.events)).toContain('Versão 2');
    thread = (await conversation(first.conversationId)).messages;
    expect(thread[1]).toMatchObject({ id: again.messageId, siblingIndex: 1, siblingCount: 2, siblingIds: [answer.id, again.messageId] });

    const edited = await chat(h, { conversationId: first.conversationId, content: textPart('olá outra vez'), parentId: null });
    thread = (await conversation(first.conversationId)).messages;
    expect(thread.map((m) => m.text)[0]).toBe('olá outra vez');
    expect(thread[0]).toMatchObject({ siblingIndex: 1, siblingCount: 2 });
    expect(thread[1].id).toBe(edited.messageId);

    const back = await h.post(`/api/conversations/${first.conversationId}/leaf`, { messageId: question.id });
    const { messages } = (await back.json()) as { messages: { id: string }[] };
    // The old question comes back with the reply chosen last under it.
    expect(messages.map((m) => m.id)).toEqual([question.id, again.messageId]);
  });
});
