import { describe, expect, it } from 'vitest';
import { newToken, serviceForTests } from './support.ts';

const h = serviceForTests();

describe('bulk answers', () => {
  it('swamp only the named account: a list that ignores its limit, a search answer of the size asked', async () => {
    const other = await newToken(h, { email: 'outra@vebochat.test' });
    const me = ((await (await h.api('/api/me')).json()) as { user: { email: string } }).user.email;
    expect((await h.control('respostas-em-massa', { email: me, conversas: 500, pesquisaBytes: 300_000 })).status).toBe(204);

    const list = (await (await h.api('/api/conversations?limit=5')).json()) as { conversations: unknown[] };
    expect(list.conversations).toHaveLength(500);
    const search = await h.api('/api/search?q=ab');
    expect(search.headers.get('content-length')).toBeNull();
    const text = await search.text();
    expect(text.length).toBeGreaterThanOrEqual(300_000);
    expect(text.length).toBeLessThan(320_000);
    expect((JSON.parse(text) as { messages: unknown[] }).messages.length).toBeGreaterThan(30);

    const theirs = await fetch(`${h.service.url}/api/conversations?limit=5`, { headers: { authorization: `Bearer ${other}` } });
    expect(((await theirs.json()) as { conversations: unknown[] }).conversations).toEqual([]);
  });
});
