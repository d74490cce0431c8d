import { describe, expect, it } from 'vitest';
import { chat, newToken, textPart, serviceForTests } from './support.ts';

const h = serviceForTests({ fixedNow: Date.parse('2026-03-01T10:00:00Z') });

interface Summary {
  id: string;
  title: string;
  pinned: boolean;
  groupId: string | null;
  lastMessageAt: string;
}

async function newConversations(n: number): Promise<string[]> {
  const ids: string[] = [];
  for (let i = 1; i <= n; i++) ids.push((await chat(h, { content: textPart(`pergunta número ${i}`) })).conversationId);
  return ids;
}

async function list(query = ''): Promise<{ conversations: Summary[]; nextCursor: string | null }> {
  return (await (await h.api(`/api/conversations${query}`)).json()) as { conversations: Summary[]; nextCursor: string | null };
}

function patch(id: string, change: object) {
  return h.api(`/api/conversations/${id}`, { method: 'PATCH', headers: { 'content-type': 'application/json' }, body: JSON.stringify(change) });
}

describe('conversation list', () => {
  it('pages newest first with a cursor until there is none', async () => {
    const ids = await newConversations(5);
    const seen: string[] = [];
    let cursor: string | null = null;
    const sizes: number[] = [];
    do {
      const page = await list(`?limit=2${cursor ? `&cursor=${cursor}` : ''}`);
      sizes.push(page.conversations.length);
      seen.push(...page.conversations.map((c) => c.id));
      cursor = page.nextCursor;
    } while (cursor);
    expect(sizes).toEqual([2, 2, 1]);
    expect(seen).toEqual([...ids].reverse());
  });

  it('continues a page after the conversation under its cursor was deleted', async () => {
    const ids = await newConversations(4);
    const first = await list('?limit=2');
    await h.api(`/api/conversations/${first.conversations[1].id}`, { method: 'DELETE' });
    const second = await list(`?limit=2&cursor=${first.nextCursor}`);
    expect(second.conversations.map((c) => c.id)).toEqual([ids[1], ids[0]]);
  });

  it.each(['0', '201', 'x', '-1'])('refuses the limit %s', async (limit) => {
    expect((await h.api(`/api/conversations?limit=${limit}`)).status).toBe(400);
  });

  it('renames, pins, archives and deletes; temporary conversations stay out of the list', async () => {
    const [a, b, c] = await newConversations(3);
    await chat(h, { content: textPart('segredo'), temporary: true });

    expect(await (await patch(a, { title: '  Viagem a Lisboa ', pinned: true })).json()).toMatchObject({
      conversation: { id: a, title: 'Viagem a Lisboa', pinned: true },
    });
    await patch(b, { archived: true });
    expect((await h.api(`/api/conversations/${c}`, { method: 'DELETE' })).status).toBe(204);

    expect((await list()).conversations.map((x) => x.id)).toEqual([a]);
    expect((await list('?archived=true')).conversations.map((x) => x.id)).toEqual([b]);
    expect((await h.api(`/api/conversations/${c}`)).status).toBe(404);
  });

  it('refuses a bad change whole, leaving the conversation as it was', async () => {
    const [a] = await newConversations(1);
    for (const change of [{ title: '   ' }, { pinned: 'sim' }, { title: 'Novo', groupId: 'g999' }]) {
      expect((await patch(a, change)).status).toBeGreaterThanOrEqual(400);
    }
    expect((await list()).conversations[0]).toMatchObject({ title: 'Pergunta número 1', pinned: false, groupId: null });
  });

  it('keeps each account to its own conversations', async () => {
    const [a] = await newConversations(1);
    h.token = await newToken(h, { email: 'outra@vebochat.test' });
    expect((await list()).conversations).toEqual([]);
    expect((await h.api(`/api/conversations/${a}`)).status).toBe(404);
    expect((await patch(a, { title: 'roubado' })).status).toBe(404);
  });
});

describe('groups and search', () => {
  it('moves conversations into a group, and deleting the group frees them', async () => {
    const [a, b] = await newConversations(2);
    const created = await h.post('/api/groups', { name: 'Trabalho' });
    expect(created.status).toBe(201);
    const { group } = (await created.json()) as { group: { id: string } };
    await patch(a, { groupId: group.id });
    await patch(b, { groupId: group.id });
    await h.api(`/api/groups/${group.id}`, {
      method: 'PATCH',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ memory: 'Responde em tópicos.' }),
    });
    expect(await (await h.api('/api/groups')).json()).toEqual({ groups: [{ id: group.id, name: 'Trabalho', memory: 'Responde em tópicos.' }] });

    expect((await h.api(`/api/groups/${group.id}`, { method: 'DELETE' })).status).toBe(204);
    expect((await list()).conversations.map((c) => c.groupId)).toEqual([null, null]);
  });

  it('finds titles and message text without regard to accents or case', async () => {
    const [a, b] = await newConversations(2);
    await patch(a, { title: 'Matemática básica' });
    const found = (await (await h.api(`/api/search?q=${encodeURIComponent('MATEMATICA')}`)).json()) as {
      conversations: { id: string }[];
      messages: { conversationId: string; snippet: string }[];
    };
    expect(found.conversations.map((c) => c.id)).toEqual([a]);

    const inText = (await (await h.api('/api/search?q=numero%202')).json()) as typeof found;
    // The question and the reply that quotes it.
    expect(inText.messages.map((m) => m.conversationId)).toEqual([b, b]);
    expect(inText.messages[0].snippet).toContain('número 2');
  });
});
