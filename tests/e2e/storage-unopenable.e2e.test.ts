// The page's stores when the engine cannot open them. Local storage whose file is a link to
// /dev/zero or a folder: the start says the data could not be opened, shows the draft from the
// copy, and lets nothing empty it there, so once local storage is sound again the draft is back.
// A damaged copy database: set aside, made anew at that start, one notice, none at the next.
import { mkdirSync, readdirSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createTestUser, signIn, waitForComposer, type AppSession } from './harness';
import { computer, copyValues } from './same-computer';

const storageFile = 'webview/localstorage/vebochat_localhost_0.localstorage';
// The engine's folder of the copy database: the SHA-256 of its name.
const copyFolder = 'webview/databases/indexeddb/v1/vebochat_localhost_0/8E877218978CD86EE8B81FEC2CF2FB051D4757711DAB30F7D7425C125B8A3B20';
const unreadableLead = 'Não foi possível abrir os dados da app neste computador: a app mostra os da cópia de segurança, mas o que fizeres agora pode não ficar guardado.';
const rebuiltLead = 'A cópia de segurança dos dados da app neste computador estava danificada e foi feita de novo. A cópia danificada foi guardada em ';
const notices = `[...document.querySelectorAll('.vb-toast > span')].map((e) => e.textContent)`;
const draft = 'rascunho que não se perde';

async function typeDraft(app: AppSession) {
  await (await app.browser.$('.vb-composer-input')).setValue(draft);
  await app.browser.waitUntil(async () => (await copyValues(app)).includes(draft), { timeout: 20_000, timeoutMsg: 'the draft never reached the copy' });
}

const composerText = (app: AppSession) => app.browser.execute(() => document.querySelector<HTMLTextAreaElement>('.vb-composer-input')?.value);

describe.each([
  ['a link to /dev/zero', (file: string) => symlinkSync('/dev/zero', file)],
  ['a folder', (file: string) => mkdirSync(file)],
])('local storage whose file is %s at start', (_name, replace) => {
  const pc = computer();
  afterAll(() => pc.end());

  it('says the data could not be opened, keeps the draft in the copy, and brings it back once local storage is sound', async () => {
    const token = await createTestUser(`ilegivel-${Date.now()}@vebochat.test`, 'Rita Ilegível');
    await signIn(await pc.start(), token);
    await typeDraft(pc.app);
    await pc.quit();

    const app = await pc.start((dataDir) => {
      for (const suffix of ['', '-wal', '-shm']) rmSync(join(dataDir, storageFile + suffix), { force: true });
      replace(join(dataDir, storageFile));
    });
    await waitForComposer(app);
    await app.browser.waitUntil(async () => (await app.browser.execute(`return ${notices}`) as string[]).length > 0, { timeoutMsg: 'no notice' });
    const [said] = (await app.browser.execute(`return ${notices}`)) as string[];
    expect(said).toBe(`${unreadableLead} Verifica as permissões da pasta da app (${app.dataDir}) e se há espaço livre no disco.`);
    // Served from the copy for the run; the page's own writes of what it shows change nothing there.
    expect(await composerText(app)).toBe(draft);
    await new Promise((r) => setTimeout(r, 2000));
    expect(await copyValues(app)).toContain(draft);
    // Still there for the user to read, past the time an ordinary notice lasts.
    await new Promise((r) => setTimeout(r, 5000));
    expect(await app.browser.execute(`return ${notices}`)).toEqual([said]);
    await pc.quit();

    // Sound again: the engine makes its file anew, and what it lacks comes back from the copy.
    await pc.start((dataDir) => rmSync(join(dataDir, storageFile), { recursive: true, force: true }));
    await waitForComposer(pc.app);
    await pc.app.browser.waitUntil(async () => (await composerText(pc.app)) === draft, { timeoutMsg: 'the draft did not come back' });
  }, 240_000);
});

describe('a damaged copy database', () => {
  const pc = computer();
  let damaged: Buffer;
  beforeAll(async () => {
    const token = await createTestUser(`copia-${Date.now()}@vebochat.test`, 'Rita Cópia');
    await signIn(await pc.start(), token);
    await typeDraft(pc.app);
    await pc.quit();
  }, 120_000);
  afterAll(() => pc.end());

  it('is set aside and made anew at that start with one notice, and the next start says nothing', async () => {
    damaged = Buffer.alloc(16_384, 0x5a);
    const app = await pc.start((dataDir) => {
      const file = join(dataDir, copyFolder, 'IndexedDB.sqlite3');
      for (const suffix of ['-wal', '-shm']) rmSync(file + suffix, { force: true });
      writeFileSync(file, damaged);
    });
    await waitForComposer(app);
    await app.browser.waitUntil(async () => (await app.browser.execute(`return ${notices}`) as string[]).length > 0, { timeoutMsg: 'no notice' });
    const said = (await app.browser.execute(`return ${notices}`)) as string[];
    expect(said).toHaveLength(1);
    expect(said[0].startsWith(rebuiltLead)).toBe(true);
    const aside = said[0].slice(rebuiltLead.length, -1);
    expect(aside.startsWith(join(app.dataDir, 'webview-damaged'))).toBe(true);
    expect(readFileSync(join(aside, 'IndexedDB.sqlite3')).equals(damaged)).toBe(true);
    // Made anew from local storage at this start.
    expect(await copyValues(app)).toContain(draft);
    expect(await composerText(app)).toBe(draft);
    await pc.quit();

    await pc.start();
    await waitForComposer(pc.app);
    await new Promise((r) => setTimeout(r, 4000));
    expect(await pc.app.browser.execute(`return ${notices}`)).toEqual([]);
    expect(await copyValues(pc.app)).toContain(draft);
    expect(readdirSync(join(pc.app.dataDir, 'webview-damaged'))).toHaveLength(1);
  }, 240_000);
});
