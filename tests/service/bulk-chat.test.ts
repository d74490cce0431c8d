import { describe, expect, it } from 'vitest';
import { TEST_EMAIL } from './signin.ts';
import { chat, json, textOf, textPart, serviceForTests } from './support.ts';

const h = serviceForTests();

describe('chat content in bulk', () => {
  it('sends the next reply as a flood of deltas, then the stored reply as usual', async () => {
    expect((await h.control('delta-flood', { events: 20_000, piece: 'é' })).status).toBe(200);
    const reply = await chat(h, { content: textPart('olá') });
    const deltas = reply.events.filter((e) => e.type === 'delta');
    expect(deltas).toHaveLength(20_000);
    expect(reply.events.at(-1)).toMatchObject({ type: 'done', reason: 'complete' });
    const stored = await json<{ messages: { text: string }[] }>(h.api(`/api/conversations/${reply.conversationId}`));
    expect(stored.messages[1].text).toBe('é'.repeat(20_000));
    expect(textOf((await chat(h, { content: textPart('olá') })).events)).toContain('Sou o assistente de testes');
  });

  it('seeds a long conversation in order, questions and answers in turn', async () => {
    const { id } = await json<{ id: string }>(h.control('long-conversation', { email: TEST_EMAIL, exchanges: 300 }));
    const { messages } = await json<{ messages: { role: string; text: string }[] }>(h.api(`/api/conversations/${id}`));
    expect(messages).toHaveLength(600);
    expect(messages.slice(0, 2).map((m) => m.role)).toEqual(['user', 'assistant']);
    expect(messages.at(-1)?.text).toMatch(/^Resposta 300:/);
    expect((await h.control('long-conversation', { email: TEST_EMAIL, exchanges: 0 })).status).toBe(400);
  });
});
