import { describe, expect, it } from 'vitest';
import { chat, newToken, textPart, serviceForTests } from './support.ts';

const h = serviceForTests();

async function conversationWithReply(prompt = 'olá') {
  const reply = await chat(h, { content: textPart(prompt) });
  return { conversationId: reply.conversationId, messageId: reply.messageId };
}

describe('feedback', () => {
  it.each([
    [{ rating: 'down', motivo: 'incorreta', comentario: 'x' }, 200],
    [{ rating: null, motivo: 'ofensiva', denuncia: true }, 200],
    [{ rating: 'meh' }, 400],
    [{ rating: null, denuncia: true }, 400],
    [{ rating: 'up', motivo: 'chato' }, 400],
    [{ rating: 'up', comentario: 'x'.repeat(1001) }, 400],
  ])('%j answers %i', async (fields, status) => {
    const { messageId } = await conversationWithReply();
    expect((await h.post('/api/feedback', { messageId, ...fields })).status).toBe(status);
  });

  it("refuses another account's reply as missing", async () => {
    const { messageId } = await conversationWithReply();
    h.token = await newToken(h, { email: 'outra@vebochat.test' });
    expect((await h.post('/api/feedback', { messageId, rating: 'up' })).status).toBe(404);
  });
});

describe('share links', () => {
  it('creates one link per conversation, reads it back and revokes it', async () => {
    const { conversationId } = await conversationWithReply();
    const path = `/api/conversations/${conversationId}/share`;
    expect(await (await h.api(path)).json()).toEqual({});
    const { url } = (await (await h.api(path, { method: 'POST' })).json()) as { url: string };
    expect(url).toMatch(/\/partilha\/[\w-]{43}$/);
    expect(await (await h.api(path, { method: 'POST' })).json()).toEqual({ url });
    expect(await (await h.api(path)).json()).toEqual({ url });
    expect((await h.api(path, { method: 'DELETE' })).status).toBe(204);
    expect(await (await h.api(path)).json()).toEqual({});
  });
});

describe('exports', () => {
  it.each([
    ['md', 'text/markdown', '# '],
    ['json', 'application/json', '{'],
    ['pdf', 'application/pdf', '%PDF-1.4'],
  ])('exports as %s with a named attachment', async (format, type, start) => {
    const { conversationId } = await conversationWithReply('receitas de pão');
    const response = await h.api(`/api/conversations/${conversationId}/export?format=${format}`);
    expect(response.status).toBe(200);
    expect(response.headers.get('content-type')).toContain(type);
    expect(response.headers.get('content-disposition')).toBe(
      `attachment; filename="Receitas de p_o.${format}"; filename*=UTF-8''Receitas%20de%20p%C3%A3o.${format}`,
    );
    expect((await response.text()).startsWith(start)).toBe(true);
  });

  it('refuses an unknown format, and a PDF too long with its code', async () => {
    const { conversationId } = await conversationWithReply('um texto longo');
    expect((await h.api(`/api/conversations/${conversationId}/export?format=docx`)).status).toBe(400);
    const response = await h.api(`/api/conversations/${conversationId}/export?format=pdf`);
    expect(response.status).toBe(413);
    expect(await response.json()).toMatchObject({ code: 'export_too_large' });
  });
});

describe('library', () => {
  it('creates, updates and lists documents of the account only', async () => {
    const created = await h.post('/api/artifacts', { title: 'Página', kind: 'code', language: 'html', content: '<p>1</p>' });
    expect(created.status).toBe(201);
    const { artifact } = (await created.json()) as { artifact: { id: string } };
    expect(artifact).toMatchObject({ id: 'a1', title: 'Página', kind: 'code', language: 'html' });
    const changed = await h.api(`/api/artifacts/${artifact.id}`, {
      method: 'PATCH',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ title: 'Página 2', content: '<p>2</p>' }),
    });
    expect(await changed.json()).toMatchObject({ artifact: { id: 'a1', title: 'Página 2', content: '<p>2</p>' } });
    expect((await h.post('/api/artifacts', { title: 'x', kind: 'pdf', content: '' })).status).toBe(400);
    h.token = await newToken(h, { email: 'outra@vebochat.test' });
    expect(await (await h.api('/api/artifacts')).json()).toEqual({ artifacts: [] });
  });
});
