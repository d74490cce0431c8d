import { describe, expect, it } from 'vitest';
import { TEST_EMAIL } from './signin.ts';
import { chat, json, textPart, serviceForTests } from './support.ts';

const h = serviceForTests({ fixedNow: Date.parse('2026-03-02T10:00:00Z') });

const send = (method: string, path: string, body?: unknown) => h.send(method, path, body);

describe('account settings', () => {
  it('change only known fields, refuse a wrong style, and keep memories of six characters or more', async () => {
    const { settings } = await json<{ settings: Record<string, unknown> }>(send('PATCH', '/api/settings', { aboutUser: 'Olá', extra: 1 }));
    expect(settings).toEqual({ aboutUser: 'Olá', customInstructions: '', responseStyle: 'normal', memoryEnabled: true });
    expect((await send('PATCH', '/api/settings', { responseStyle: 'longo' })).status).toBe(400);
    expect((await send('POST', '/api/memories', { text: ' cinco ' })).status).toBe(400);
    const { memories } = await json<{ memories: { id: string }[] }>(send('POST', '/api/memories', { text: 'Bebe chá.' }));
    expect((await send('DELETE', `/api/memories/${memories[0].id}`)).status).toBe(204);
    expect((await json<{ memories: unknown[] }>(send('GET', '/api/memories'))).memories).toEqual([]);
  });

  it('delete every conversation on APAGAR and say how many', async () => {
    expect((await chat(h, { content: textPart('Olá') })).status).toBe(200);
    expect((await send('DELETE', '/api/conversations', { confirm: 'apagar' })).status).toBe(400);
    expect(await json(send('DELETE', '/api/conversations', { confirm: 'APAGAR' }))).toEqual({ deleted: 1 });
  });

  it('end every credential of the account after a password change', async () => {
    await h.control('settings', { email: TEST_EMAIL, password: 'a-password-antiga-longa' });
    expect((await send('POST', '/api/account/password', { currentPassword: 'errada', newPassword: 'x'.repeat(15) })).status).toBe(403);
    expect((await send('POST', '/api/account/password', { currentPassword: 'a-password-antiga-longa', newPassword: 'x'.repeat(14) })).status).toBe(400);
    expect((await send('POST', '/api/account/password', { currentPassword: 'a-password-antiga-longa', newPassword: 'x'.repeat(15) })).status).toBe(204);
    expect((await send('GET', '/api/me')).status).toBe(401);
  });
});

describe('connectors', () => {
  it('connect with a key in two steps, and refuse a removed server', async () => {
    expect(await json(send('POST', '/api/mcp/ligar', { id: 'cambio' }))).toEqual({ estado: 'precisa-de-chave', cabecalho: 'X-Api-Key' });
    expect(await json(send('POST', '/api/mcp/ligar', { id: 'cambio', chave: 'errada' }))).toMatchObject({ estado: 'erro' });
    expect(await json(send('POST', '/api/mcp/ligar', { id: 'cambio', chave: 'k' }))).toEqual({ estado: 'ligado', ferramentas: 3 });
    const { servers } = await json<{ servers: { id: string; enabled: boolean }[] }>(send('GET', '/api/mcp'));
    expect(servers).toMatchObject([{ name: 'cambio', enabled: true, lastTools: 3 }]);
    expect((await send('DELETE', `/api/mcp/${servers[0].id}`)).status).toBe(204);
    expect((await send('PATCH', `/api/mcp/${servers[0].id}`, { enabled: false })).status).toBe(404);
  });

  it('grow the catalogue for large-list runs', async () => {
    await h.control('mcp/catalogo', { tamanho: 500 });
    expect((await json<{ itens: unknown[] }>(send('GET', '/api/mcp/catalogo'))).itens).toHaveLength(500);
  });
});

describe('pages', () => {
  it('count a year of activity in the asked zone and list seeded documents', async () => {
    const record = await json<{ days: { date: string }[]; timeZone: string }>(send('GET', '/api/profile/activity?timeZone=Pacific%2FKiritimati'));
    expect(record.days).toHaveLength(365);
    expect(record.days.at(-1)?.date).toBe('2026-03-03');
    await h.control('documents', { email: TEST_EMAIL, documents: [{ title: 'Notas' }] });
    const { documents } = await json<{ documents: { id: string }[] }>(send('GET', '/api/documents'));
    expect((await send('DELETE', '/api/documents', { id: documents[0].id })).status).toBe(204);
    expect((await json<{ documents: unknown[] }>(send('GET', '/api/documents'))).documents).toEqual([]);
  });
});
