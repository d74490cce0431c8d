import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { chat, newToken, startHarness, textOf, textPart, type Harness } from './support.ts';

const folder = mkdtempSync(join(tmpdir(), 'vebo-servico-'));
const feedFile = join(folder, 'latest.json');
const archives = join(folder, 'arquivos');

let h: Harness;
beforeAll(async () => {
  writeFileSync(feedFile, JSON.stringify({ version: '0.7.0', platforms: {} }));
  mkdirSync(archives);
  writeFileSync(join(archives, 'vebochat-0.7.0.tar.gz'), 'arquivo');
  writeFileSync(join(folder, 'segredo.txt'), 'não sair daqui');
  h = await startHarness({ feedFile, archiveDir: archives });
});
afterAll(() => h.service.close());

describe('test controls', () => {
  it('fails the next requests to a path with the status, headers and body asked for', async () => {
    await h.control('fail', { path: '/api/models', status: 503, times: 2, headers: { 'retry-after': '12' }, body: { code: 'warming_up' } });
    for (let i = 0; i < 2; i++) {
      const failed = await h.api('/api/models');
      expect(failed.status).toBe(503);
      expect(failed.headers.get('retry-after')).toBe('12');
      expect(await failed.json()).toEqual({ code: 'warming_up' });
    }
    expect((await h.api('/api/models')).status).toBe(200);
  });

  it('holds the next request to a path, of one method, for the time asked', async () => {
    await h.control('hold', { path: '/api/models', method: 'GET', ms: 300 });
    const done: string[] = [];
    const call = (path: string) => h.api(path).then((reply) => done.push(`${reply.status} ${path}`));
    const start = Date.now();
    await Promise.all([call('/api/models'), call('/api/me')]);
    expect(Date.now() - start).toBeGreaterThanOrEqual(300);
    expect(done).toEqual(['200 /api/me', '200 /api/models']);
    expect(h.service.svc.controls.holds).toEqual([]);
  });

  it('records what the service received', async () => {
    await h.api('/__test/requests', { method: 'DELETE' });
    await h.post('/api/chat/warmup', { origem: 'desktop', gatilho: 'abrir' });
    const { requests } = (await (await fetch(`${h.service.url}/__test/requests?path=/api/chat/warmup`)).json()) as {
      requests: { method: string; headers: Record<string, string>; body: unknown }[];
    };
    expect(requests).toHaveLength(1);
    expect(requests[0]).toMatchObject({ method: 'POST', body: { origem: 'desktop', gatilho: 'abrir' } });
    expect(requests[0].headers.authorization).toBe(`Bearer ${h.token}`);
  });

  it('takes commands as JSON only, so a web page cannot send them without a preflight', async () => {
    const plain = await fetch(`${h.service.url}/__test/reset`, { method: 'POST', body: 'x', headers: { 'content-type': 'text/plain' } });
    expect(plain.status).toBe(415);
    expect((await h.api('/api/me')).status).toBe(200);
  });
});

describe('files', () => {
  it('uploads a file, serves it back to its owner only, and the chat sees it', async () => {
    const form = new FormData();
    form.append('file', new Blob(['%PDF-1.4 conteúdo'], { type: 'application/pdf' }), 'relatório "final".pdf');
    const uploaded = await h.api('/api/files/upload', { method: 'POST', body: form });
    const { attachment } = (await uploaded.json()) as { attachment: { id: string; fileName: string; mediaType: string } };
    expect(attachment).toMatchObject({ fileName: 'relatório "final".pdf', mediaType: 'application/pdf' });

    const back = await h.api(`/api/files/${encodeURIComponent(attachment.id)}`);
    expect(await back.text()).toBe('%PDF-1.4 conteúdo');
    expect(back.headers.get('content-disposition')).toMatch(/^attachment; filename="relat_rio _final_.pdf"/);

    const reply = await chat(h, {
      content: [...textPart('lê isto'), { type: 'file', fileId: attachment.id, fileName: attachment.fileName, mediaType: 'application/pdf' }],
      attachmentIds: [attachment.id],
    });
    expect(textOf(reply.events)).toContain('Anexos recebidos: relatório "final".pdf.');

    const other = await newToken(h, { email: 'outra@vebochat.test' });
    const foreign = await fetch(`${h.service.url}/api/files/${attachment.id}`, { headers: { authorization: `Bearer ${other}` } });
    expect(foreign.status).toBe(404);
  });
});

describe('update feed', () => {
  it('serves the feed file and the archives of its folder, nothing beside them', async () => {
    expect(await (await fetch(`${h.service.url}/descargas/desktop/latest.json`)).json()).toMatchObject({ version: '0.7.0' });
    expect(await (await fetch(`${h.service.url}/descargas/desktop/vebochat-0.7.0.tar.gz`)).text()).toBe('arquivo');
    for (const name of ['..%2Fsegredo.txt', '.hidden', 'nada.tar.gz']) {
      expect((await fetch(`${h.service.url}/descargas/desktop/${name}`)).status, name).toBe(404);
    }
  });

  it('answers 404 when no feed is configured, and the feed a test sets until it is cleared', async () => {
    const bare = await startHarness();
    const feed = () => fetch(`${bare.service.url}/descargas/desktop/latest.json`);
    try {
      expect((await feed()).status).toBe(404);
      await bare.control('update-feed', { feed: { version: '9.9.9', platforms: {} } });
      expect(await (await feed()).json()).toEqual({ version: '9.9.9', platforms: {} });
      await bare.control('update-feed', { feed: null });
      expect((await feed()).status).toBe(404);
    } finally {
      await bare.service.close();
    }
  });
});
