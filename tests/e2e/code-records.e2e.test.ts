// The code sessions' records against storage that fails, in the real app: an edit approved while
// the data folder's disk is full is not written (its change row could not be stored), and the file
// keeps its bytes through a restart once space is freed; a records database damaged on disk is left
// as it is, a new one is made with one notice, and the sessions open and keep their work again.
import { createHash } from 'node:crypto';
import { cpSync, existsSync, mkdtempSync, readFileSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { codePage, startWithProject } from './code-project';
import { control, createTestUser, endInstance, reloadPage, restartApp, signIn, startApp, waitForComposer, type AppSession } from './harness';
import { smallDisk, type SmallDisk } from './small-disk';

const shown = '.vb-code-workspace-slot:not([hidden])';
const unrecordedNote =
  'nota.txt não foi alterado: não foi possível guardar neste computador o registo desta alteração, sem o qual não a poderias desfazer. Liberta espaço no disco e tenta de novo.';
const remadeText =
  'A base de dados das sessões de código neste computador estava danificada e não abriu: ficou guardada à parte, tal como estava, e foi criada uma nova. As sessões continuam na lista, mas o que tinham antes não pôde ser lido.';
const before = 'versão antiga\n';
const after = 'versão nova\n';

function workspace(current: () => AppSession) {
  const { until, click } = codePage(current);
  const page = <T>(expression: string) => current().browser.execute(`return ${expression}`) as Promise<T>;
  const threadText = `(document.querySelector('${shown} .vb-code-thread')?.textContent ?? '')`;
  const idle = `!document.querySelector('${shown} [aria-label="Parar tarefa"]')`;
  const send = async (text: string) => {
    await until(`!document.querySelector('${shown} .vb-code-composer-input')?.disabled`, 'the composer is not ready');
    const input = await current().browser.$(`${shown} .vb-code-composer-input`);
    await input.setValue(text);
    await current().browser.keys('Enter');
  };
  const ask = async (text: string) => {
    await send(text);
    await until(`${idle} && ${threadText}.includes('Sou o Vebo Code de testes')`, `no answer to ${text}`);
  };
  const openCode = async () => {
    await click('button[aria-label="Code"]');
    await until(`document.querySelector('${shown} .vb-code-home, ${shown} .vb-code-thread')`, 'the workspace did not show');
  };
  const openProject = async () => {
    await click(`${shown} .vb-code-project-button`, 'loja');
    await until(`!document.querySelector('${shown} .vb-code-composer-input')?.disabled`, 'the session did not open');
  };
  const openSession = async (title: string) => {
    const session = `[...document.querySelectorAll('.vb-code-session-title')].find((e) => e.textContent === ${JSON.stringify(title)})?.closest('.vb-code-session')`;
    // A project whose sessions are listed but closed is opened first.
    await current().browser.waitUntil(
      async () => {
        if (await page<boolean>(`!!${session}`)) return true;
        await page(`document.querySelector('.vb-code-project-button[aria-expanded="false"]')?.click()`);
        return false;
      },
      { timeout: 30_000, interval: 500, timeoutMsg: `the session ${title} is not listed` },
    );
    await page(`${session}.click()`);
    await until(`!document.querySelector('${shown} .vb-code-composer-input')?.disabled`, `the session ${title} did not open`);
  };
  // Every notice the page shows from now on, as long as it stays loaded.
  const watchNotices = () =>
    current().browser.execute(() => {
      const seen: string[] = [];
      (window as unknown as { vbNotices: string[] }).vbNotices = seen;
      const note = () =>
        document.querySelectorAll('.vb-toast > span').forEach((e) => {
          if (!seen.includes(e.textContent ?? '')) seen.push(e.textContent ?? '');
        });
      note();
      new MutationObserver(note).observe(document.body, { childList: true, subtree: true });
    });
  const notices = () => page<string[]>('window.vbNotices ?? []');
  return { until, click, page, send, ask, threadText, idle, openCode, openProject, openSession, watchNotices, notices };
}

describe('an approved edit while the disk of the data folder is full', () => {
  let disk: SmallDisk;
  let app: AppSession | undefined;
  const project = realpathSync(mkdtempSync(join(tmpdir(), 'vebo-e2e-records-')));
  const file = () => readFileSync(join(project, 'nota.txt'), 'utf8');
  const w = workspace(() => app!);

  beforeAll(() => {
    writeFileSync(join(project, 'nota.txt'), before);
    // The data folder is the small disk; the project lies elsewhere, where writes succeed.
    disk = smallDisk();
    if (disk.mounted) writeFileSync(join(disk.folder, 'code-roots.json'), JSON.stringify([project]), { mode: 0o600 });
  });
  afterAll(async () => {
    if (app) await disk.quit(app);
    disk.remove();
    rmSync(project, { recursive: true, force: true });
  });

  it('writes nothing, says so in the thread and to the model, and the file keeps its bytes through a restart', async (context) => {
    if (!disk.mounted) context.skip('a tmpfs cannot be mounted here (the test needs root)');
    app = await disk.start();
    await signIn(app, await createTestUser('disco-cheio@vebochat.test', 'Rita Disco'));
    await app.browser.execute((path: string) => localStorage.setItem('vebocode.recents', JSON.stringify([{ path, name: 'loja', at: Date.now() }])), project);
    await reloadPage(app);
    await waitForComposer(app);
    await w.openCode();
    await w.openProject();
    await w.ask('antes do disco cheio');
    // Past the autosave's tick, so the session is stored before the disk fills.
    await new Promise((r) => setTimeout(r, 1500));

    disk.fill();
    await control('/__test/code-turns', { turns: [{ text: 'Vou escrever a nota.', calls: [{ name: 'write_file', args: { path: 'nota.txt', content: after } }] }] });
    await w.send('escreve a nota');
    await w.until(`document.querySelector('${shown} .vb-code-approval-summary')?.textContent === 'Escrever nota.txt'`, 'the write was not proposed');
    await w.click(`${shown} .vb-code-approval .vb-code-button`, 'Aprovar');
    await w.until(`${w.idle} && ${w.threadText}.includes(${JSON.stringify(unrecordedNote)})`, 'the thread did not say the file was left as it was');
    // The model read why (the stand-in quotes the tool's result back).
    await w.until(`${w.threadText}.includes('Não escrevi nada: não foi possível guardar')`, 'the model was not told why');
    expect(await w.page(`document.querySelectorAll('${shown} .vb-code-change').length`)).toBe(0);
    expect(file()).toBe(before);
    await disk.quit(app);

    disk.unfill();
    app = await disk.start();
    await waitForComposer(app);
    await w.openCode();
    await w.openSession('antes do disco cheio');
    await w.until(`${w.threadText}.includes('antes do disco cheio')`, 'the session was not restored');
    // Never the new bytes without a change row to undo them.
    expect(file()).toBe(before);
    const undo = await w.page<number>(`[...document.querySelectorAll('${shown} .vb-code-change .vb-code-link')].filter((e) => e.textContent === 'Desfazer').length`);
    expect(undo).toBe(0);
  }, 300_000);
});

describe('a records database damaged on disk', () => {
  let app: AppSession | undefined;
  const project = realpathSync(mkdtempSync(join(tmpdir(), 'vebo-e2e-records-')));
  const w = workspace(() => app!);
  // Where the engine keeps a database of the app's origin: a folder named by the SHA-256 of its name.
  const databaseFile = (dataDir: string, name: string) =>
    join(dataDir, 'webview/databases/indexeddb/v1/vebochat_localhost_0', createHash('sha256').update(name).digest('hex').toUpperCase(), 'IndexedDB.sqlite3');

  afterAll(async () => {
    await app?.close();
    rmSync(project, { recursive: true, force: true });
  });

  it('is left as it is and made anew, with one notice, and the sessions open and keep their work again', async () => {
    app = await startWithProject(project, { email: 'registos@vebochat.test', name: 'Rita Registos' });
    await w.openCode();
    await w.openProject();
    await w.ask('primeiro pedido');
    await w.click('button[aria-label^="Nova sessão em "]');
    await w.until(`!${w.threadText}.includes('primeiro pedido')`, 'no new session');
    await w.ask('segundo pedido');
    await new Promise((r) => setTimeout(r, 1500));

    // The app quits, and the database's file is damaged before the next start.
    const saved = mkdtempSync(join(tmpdir(), 'vebo-e2e-data-'));
    await app.browser.deleteSession().catch(() => {});
    await endInstance(app.env);
    cpSync(app.dataDir, saved, { recursive: true });
    await app.close();
    // Garbage over the database and over its write-ahead log, whose pages would otherwise stand in
    // for the damaged ones.
    const damaged = databaseFile(saved, 'vebocode');
    const bytes = readFileSync(damaged).fill(0x5a);
    writeFileSync(damaged, bytes);
    if (existsSync(`${damaged}-wal`)) writeFileSync(`${damaged}-wal`, readFileSync(`${damaged}-wal`).fill(0x5a));
    app = await startApp({ prepare: (dataDir) => cpSync(saved, dataDir, { recursive: true }) });
    rmSync(saved, { recursive: true, force: true });
    // Watched from the page's load on: the records may be opened as soon as the account is known.
    await w.watchNotices();
    await waitForComposer(app);

    await w.openCode();
    await w.openSession('primeiro pedido');
    await w.until(`(window.vbNotices ?? []).includes(${JSON.stringify(remadeText)})`, 'no notice of the damaged database');
    await w.ask('depois do dano');
    await w.openSession('segundo pedido');
    await w.ask('outra vez depois do dano');
    expect(await w.notices()).toEqual([remadeText]);
    // The damaged file is kept as it was.
    expect(readFileSync(databaseFile(app.dataDir, 'vebocode')).equals(bytes)).toBe(true);
    expect(existsSync(databaseFile(app.dataDir, 'vebocode-2'))).toBe(true);
    await new Promise((r) => setTimeout(r, 1500));

    // The next start says nothing and opens the sessions with what they got since (each is named
    // after its first request again, as its earlier ones were lost).
    app = await restartApp(app);
    await w.watchNotices();
    await w.openCode();
    await w.openSession('depois do dano');
    await w.until(`${w.threadText}.includes('depois do dano')`, 'the first session lost its new work');
    await w.openSession('outra vez depois do dano');
    await w.until(`${w.threadText}.includes('outra vez depois do dano')`, 'the second session lost its new work');
    expect(await w.notices()).toEqual([]);
  }, 300_000);
});
