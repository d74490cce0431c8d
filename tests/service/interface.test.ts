import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { BLOCK_KEYWORDS } from './blocks.ts';
import { chat, startHarness, textOf, textPart, type Harness } from './support.ts';

let h: Harness;
beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h.service.close());

describe('block replies', () => {
  it('answers every block keyword with a reply that carries a block', async () => {
    for (const keyword of BLOCK_KEYWORDS) {
      const text = textOf((await chat(h, { content: textPart(`mostra um bloco ${keyword}`) })).events);
      expect(text, keyword).toContain('```vebo-ui\n{');
    }
  });

  it('ends the unclosed reply inside its block, and leaves prompts without "bloco" alone', async () => {
    const open = textOf((await chat(h, { content: textPart('Bloco aberto, por favor') })).events);
    expect(open.trimEnd().endsWith('}')).toBe(true);
    expect(open.match(/```/g)).toHaveLength(1);
    const plain = textOf((await chat(h, { content: textPart('uma lista de compras') })).events);
    expect(plain).not.toContain('vebo-ui');
  });
});

describe('recommendation look-ups', () => {
  it('answers one entry per query, in order, and nothing to show for "sem resultado"', async () => {
    const response = await h.post('/api/interface/recomendacoes', { consultas: ['Os Maias', 'sem resultado'] });
    expect(response.status).toBe(200);
    expect(await response.json()).toEqual({
      itens: [{ url: 'https://www.os-maias.example/', dominio: 'os-maias.example', imagem: '/api/interface/imagens/os-maias.svg' }, {}],
    });
    const picture = await fetch(`${h.service.url}/api/interface/imagens/os-maias.svg`);
    expect(picture.headers.get('content-type')).toBe('image/svg+xml');
    expect(await picture.text()).toContain('>O</text>');
  });

  it.each([[{}], [{ consultas: [] }], [{ consultas: [1] }], [{ consultas: Array(9).fill('x') }]])('refuses %j', async (body) => {
    expect((await h.post('/api/interface/recomendacoes', body)).status).toBe(400);
  });

  it('wants a credential', async () => {
    const response = await fetch(`${h.service.url}/api/interface/recomendacoes`, { method: 'POST', body: '{"consultas":["x"]}' });
    expect(response.status).toBe(401);
  });
});
