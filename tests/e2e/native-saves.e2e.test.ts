// "Descarregar" saved by the native side in the real app: a file whose body never ends shows
// with the bytes written and stops with "Cancelar", leaving nothing in the folder; a task's
// file goes the same way (the page never fetches it); a suggested name with a line break and a
// control character is saved with them replaced; quitting removes the hidden file of a save
// under way, and the next start removes that of a save cut short by a kill.
import { spawnSync } from 'node:child_process';
import { appendFileSync, cpSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { activeWindowName, openDialog } from './downloads';
import { mainWindowOf, typeInto } from './desktop-host';
import { appPid, control, createTestUser, endInstance, eventually, instanceRunning, serviceUrl, signIn, startApp, type AppSession } from './harness';
import { pageChecks } from './page-checks';
import { upload } from './service-files';

const mb = 1024 * 1024;
const hostileName = 'relatório\nfinal\x01.pdf';

// The save dialog starts in the desktop's downloads folder; this one lies outside the private
// HOME, so that it outlives one app for the next.
function useDownloads(home: string, folder: string): void {
  mkdirSync(join(home, '.config'), { recursive: true });
  appendFileSync(join(home, '.config', 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${folder}"\n`);
}

const hiddenIn = (folder: string) => readdirSync(folder).filter((name) => name.startsWith('.vebo-write-'));

async function postMessage(token: string, text: string, files: { id: string; name: string }[]): Promise<void> {
  const content = [{ type: 'text', text }, ...files.map(({ id, name }) => ({ type: 'file', fileId: id, fileName: name, mediaType: 'application/pdf' }))];
  const response = await fetch(`${serviceUrl}/api/chat`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', authorization: `Bearer ${token}` },
    body: JSON.stringify({ content, attachmentIds: files.map((f) => f.id) }),
  });
  await response.text();
}

describe('native saves', () => {
  let app: AppSession;
  let downloads = '';
  let taskId = '';
  let token = '';
  const { page, until, click } = pageChecks(() => app);
  const start = (prepare?: (dataDir: string) => void) =>
    startApp({
      prepare: (dataDir, home) => {
        prepare?.(dataDir);
        useDownloads(home, downloads);
      },
    });

  // Opens the attachment, whose body is past what the page reads, and answers the save dialog
  // of the notice's "Descarregar" with the name it proposes.
  async function saveAttachment(name: string): Promise<void> {
    await click(`the attachment ${name}`, 'button', `Abrir ${name}`);
    await until('the notice', `document.querySelector('[role="dialog"] .vb-attachment-failed button')`, 90_000);
    await openDialog(app, () => click('"Descarregar"', '[role="dialog"] .vb-attachment-failed button', 'Descarregar'));
    spawnSync('xdotool', ['key', '--clearmodifiers', 'Return'], { env: app.env });
  }
  const closeViewer = async () => {
    await app.browser.keys('Escape');
    await until('the viewer closed', `!document.querySelector('[role="dialog"]')`);
  };

  beforeAll(async () => {
    downloads = mkdtempSync(join(tmpdir(), 'vebo-e2e-saves-'));
    token = await createTestUser(`saves-${Date.now()}@vebochat.test`, 'Guarda Nativa');
    const endless = await upload(token, 'sem-fim.pdf', 'application/pdf', '%PDF-1.4 sem fim');
    await control('/__test/transferencias-hostis', { fileId: endless, corpo: 'sem-fim' });
    const named = await upload(token, 'nome.pdf', 'application/pdf', '%PDF-1.4 nome');
    await control(`/__test/files/${named}/padding`, { bytes: 70 * mb });
    await control('/__test/transferencias-hostis', { fileId: named, nome: hostileName });
    await postMessage(token, 'Ficheiros para guardar', [
      { id: endless, name: 'sem-fim.pdf' },
      { id: named, name: hostileName },
    ]);
    const task = await fetch(`${serviceUrl}/api/work/tasks`, {
      method: 'POST',
      headers: { authorization: `Bearer ${token}`, 'content-type': 'application/json' },
      body: JSON.stringify({ goal: 'Junta os preços numa tabela', url: 'https://loja.example', sites: [], brand: 'lirvo', requestId: `guardar-${Date.now()}`, chat: true }),
    });
    taskId = ((await task.json()) as { task: { id: string } }).task.id;
    app = await start();
    await signIn(app, token);
  }, 120_000);
  afterAll(async () => {
    await app?.close();
    rmSync(downloads, { recursive: true, force: true });
  });

  it('shows a save that never ends and stops it with "Cancelar", leaving nothing', { timeout: 180_000 }, async () => {
    await click('the conversation', '.vb-conversation-title', 'Ficheiros para guardar');
    await saveAttachment('sem-fim.pdf');
    await app.browser.waitUntil(async () => hiddenIn(downloads).length === 1, { timeout: 30_000, timeoutMsg: 'no save began' });
    await until('the save shown', `document.querySelector('.vb-saves .vb-save-name')?.textContent === 'sem-fim.pdf'`);
    await until('bytes written', `/MB$/.test(document.querySelector('.vb-save-bytes')?.textContent ?? '')`);
    // No declared length: no bar.
    expect(await page<number>(`document.querySelectorAll('.vb-saves progress').length`)).toBe(0);

    await click('"Cancelar"', '.vb-save-stop', 'Cancelar');
    await until('the save gone', `!document.querySelector('.vb-saves')`);
    await eventually(async () => readdirSync(downloads)).toEqual([]);
    expect(await page<string>(`document.querySelector('.vb-toasts')?.textContent ?? ''`)).toBe('');
    await closeViewer();
  });

  it('saves a suggested name with its control characters replaced', { timeout: 180_000 }, async () => {
    await saveAttachment('relatório');
    const saved = join(downloads, 'relatório-final-.pdf');
    await app.browser.waitUntil(async () => existsSync(saved), { timeout: 120_000, interval: 200, timeoutMsg: 'the file was not saved' });
    expect(statSync(saved).size).toBe(70 * mb);
    expect(readdirSync(downloads)).toEqual(['relatório-final-.pdf']);
    rmSync(saved);
    await closeViewer();
  });

  it('saves a task’s file natively', { timeout: 120_000 }, async () => {
    await control(`/__test/work/tasks/${taskId}/files`, { files: [{ nome: 'precos.csv', mime: 'text/csv', texto: 'modelo,preço\nA,59\n' }] });
    await click('the task', '.vb-conversation-title', 'Junta os preços');
    await until('the file', `document.querySelector('[aria-label="Descarregar precos.csv"]')`);
    await fetch(`${serviceUrl}/__test/requests`, { method: 'DELETE' });
    const main = activeWindowName(app);
    await click('"Descarregar"', '[aria-label="Descarregar precos.csv"]', 'precos.csv');
    const saved = join(downloads, 'precos.csv');
    await app.browser.waitUntil(
      async () => {
        if (![main, ''].includes(activeWindowName(app))) spawnSync('xdotool', ['key', '--clearmodifiers', 'Return'], { env: app.env });
        return existsSync(saved);
      },
      { timeout: 30_000, interval: 300, timeoutMsg: 'precos.csv was not saved' },
    );
    expect(readFileSync(saved, 'utf8')).toBe('modelo,preço\nA,59\n');
    // Asked for by the native side alone: the page's requests carry its origin.
    const log = (await (await fetch(`${serviceUrl}/__test/requests`)).json()) as { requests: { method: string; path: string; headers: Record<string, string> }[] };
    const gets = log.requests.filter((r) => r.method === 'GET' && /^\/api\/work\/files\/[^/]+$/.test(r.path));
    expect(gets.length).toBe(1);
    expect(gets[0].headers.origin).toBeUndefined();
    rmSync(saved);
  });

  it('removes the hidden file of a save under way when the app quits', { timeout: 180_000 }, async () => {
    await click('the conversation', '.vb-conversation-title', 'Ficheiros para guardar');
    await saveAttachment('sem-fim.pdf');
    await app.browser.waitUntil(async () => hiddenIn(downloads).length === 1, { timeout: 30_000, timeoutMsg: 'no save began' });
    typeInto(mainWindowOf(app.env), 'ctrl+q');
    await eventually(async () => instanceRunning(app.env), 30_000).toBe(false);
    expect(readdirSync(downloads)).toEqual([]);
    await app.close();
    app = await start();
    await signIn(app, token);
  });

  it('removes at the next start the hidden file of a save cut short by a kill', { timeout: 240_000 }, async () => {
    await click('the conversation', '.vb-conversation-title', 'Ficheiros para guardar');
    await saveAttachment('sem-fim.pdf');
    await app.browser.waitUntil(async () => hiddenIn(downloads).length === 1 && statSync(join(downloads, hiddenIn(downloads)[0])).size > 4 * mb, {
      timeout: 30_000,
      timeoutMsg: 'no save under way',
    });
    const [hidden] = hiddenIn(downloads);
    const record = readFileSync(join(app.dataDir, 'saves-in-progress.json'), 'utf8');
    expect(JSON.parse(record)).toEqual({ hidden: [join(downloads, hidden)] });

    process.kill(appPid(app.env), 'SIGKILL');
    await app.browser.deleteSession().catch(() => {});
    await endInstance(app.env);
    const data = mkdtempSync(join(tmpdir(), 'vebo-e2e-saves-data-'));
    cpSync(app.dataDir, data, { recursive: true });
    await app.close();
    expect(hiddenIn(downloads)).toEqual([hidden]);

    try {
      app = await start((dataDir) => cpSync(data, dataDir, { recursive: true }));
    } finally {
      rmSync(data, { recursive: true, force: true });
    }
    await eventually(async () => readdirSync(downloads)).toEqual([]);
  });
});
