// What the page keeps on this computer, against storage that fails: the app's data folder on a
// small file system filled to the last byte (a notice at start; once space is freed, the sessions,
// the draft and the display preference are all back), then mounted read-only (one notice, nothing
// lost), and a session list whose stored value was cut short (listed again from the records, the
// damaged copy kept, a notice).
import { mkdtempSync, realpathSync, rmSync, statfsSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startWithProject } from './code-project';
import { smallDisk, type SmallDisk } from './small-disk';
import { createTestUser, reloadPage, signIn, waitForComposer, type AppSession } from './harness';

const shown = '.vb-code-workspace-slot:not([hidden])';
// The sidebar of the workspace in front is drawn into the window's rail.
// Each storage notice leads with what happened, then says why and what to do.
const startText = 'Não foi possível ler nem guardar os dados da app neste computador. O que fizeres agora pode não ficar guardado.';
const unreadableText = 'Não foi possível abrir os dados da app neste computador: a app mostra os da cópia de segurança, mas o que fizeres agora pode não ficar guardado.';
const restoredText = 'Os dados da app neste computador tinham-se perdido e foram recuperados da cópia de segurança.';
const copyFailingText = 'Não foi possível guardar a cópia de segurança dos dados da app neste computador.';
const writeText = 'Não foi possível guardar neste computador o que acabaste de fazer, e esta alteração pode perder-se.';
const fullAdvice = 'O disco está cheio. Liberta espaço no disco e tenta novamente.';
const readOnlyAdvice = (folder: string) => `A pasta da app (${folder}) está só de leitura. Verifica as permissões dessa pasta e do disco onde está.`;
const damagedText = 'Parte do que estava guardado neste computador não pôde ser lida: foi guardada à parte e o resto foi recuperado.';
const requests = ['pedido um', 'pedido dois', 'pedido três'];

function driving(app: () => AppSession) {
  const until = (check: string, timeoutMsg: string, timeout = 30_000) =>
    app().browser.waitUntil(async () => (await app().browser.execute(`return !!(${check})`)) === true, { timeout, timeoutMsg, interval: 100 });
  const page = <T>(expression: string) => app().browser.execute(`return ${expression}`) as Promise<T>;
  const click = async (selector: string, text = '') => {
    const find = `[...document.querySelectorAll(${JSON.stringify(selector)})].find((e) => e.textContent.includes(${JSON.stringify(text)}))`;
    await until(find, `nothing to click: ${selector} ${text}`);
    await app().browser.execute(`${find}.click()`);
  };
  // A notice that begins with one of `leads`; answers its whole text.
  const notice = async (...leads: string[]) => {
    const find = `[...document.querySelectorAll('.vb-toast > span')].map((e) => e.textContent).find((t) => ${JSON.stringify(leads)}.some((l) => t.startsWith(l)))`;
    await until(find, `no notice: ${leads.join(' | ')}`);
    return page<string>(find);
  };
  const sessionTitles = () => page<string[]>(`[...document.querySelectorAll('.vb-code-session-title')].map((e) => e.textContent).sort()`);
  const openCode = async () => {
    await click('button[aria-label="Code"]');
    await until(`document.querySelector('${shown} .vb-code-home')`, 'the blank workspace did not show');
  };
  // Each request in a session of its own (the one project's), answered by the stand-in's plain reply.
  const makeSessions = async (texts: string[]) => {
    for (const text of texts) {
      await click('button[aria-label^="Nova sessão em "]');
      await until(`document.querySelector('${shown} .vb-code-composer-input') && !document.querySelector('${shown} .vb-code-thread')?.textContent.includes('Vebo Code de testes')`, 'no new session');
      const input = await app().browser.$(`${shown} .vb-code-composer-input`);
      await input.setValue(text);
      await app().browser.keys('Enter');
      await until(`document.querySelector('${shown} .vb-code-thread')?.textContent.includes('Sou o Vebo Code de testes')`, `no answer to ${text}`);
    }
    // Past the autosave's tick.
    await new Promise((r) => setTimeout(r, 1500));
  };
  const listedSessions = async (count: number) => {
    await until(`document.querySelectorAll('.vb-code-session').length > 0 || document.querySelector('.vb-code-project-button')`, 'no project listed');
    if ((await page<number>(`document.querySelectorAll('.vb-code-session').length`)) === 0) await click('.vb-code-project-button');
    await until(`document.querySelectorAll('.vb-code-session').length >= ${count}`, `fewer than ${count} sessions listed`, 15_000);
    return sessionTitles();
  };
  return { until, page, click, notice, openCode, makeSessions, listedSessions };
}

describe('on a full disk', () => {
  let disk: SmallDisk;
  let app: AppSession | undefined;
  const project = realpathSync(mkdtempSync(join(tmpdir(), 'vebo-e2e-storage-')));
  const { until, page, click, notice, openCode, makeSessions, listedSessions } = driving(() => app!);

  beforeAll(() => {
    disk = smallDisk();
    if (disk.mounted) writeFileSync(join(disk.folder, 'code-roots.json'), JSON.stringify([project]), { mode: 0o600 });
  });
  afterAll(async () => {
    if (app) await quit(app);
    disk.remove();
    rmSync(project, { recursive: true, force: true });
  });

  // Each start gets a private HOME whose data folder is the small file system.
  const start = (readOnly = false) => disk.start(readOnly);
  const quit = (session: AppSession) => disk.quit(session);

  it('says when the disk fills, tells at start that storage failed, and once space is freed lists every session and brings back the draft and the font', async (context) => {
    if (!disk.mounted) context.skip('a tmpfs cannot be mounted here (the test needs root)');
    const token = await createTestUser('disco@vebochat.test', 'Rita Disco');
    app = await start();
    await signIn(app, token);
    await openCode();
    // The project is opened from the sidebar once it is a recent folder; the first time, by its path.
    await app.browser.execute((path: string) => localStorage.setItem('vebocode.recents', JSON.stringify([{ path, name: 'loja', at: Date.now() }])), project);
    await reloadPage(app);
    await waitForComposer(app);
    await openCode();
    await makeSessions(requests);
    expect(await listedSessions(3)).toEqual([...requests].sort());

    // A draft in the chat's composer, and a display preference.
    await click('button[aria-label="Chat"]');
    await waitForComposer(app);
    await (await app.browser.$('.vb-composer-input')).setValue('rascunho por enviar');
    await app.browser.keys(['Control', ',']);
    await click('.vb-preferences-nav button', 'Aparência');
    await until(`document.querySelector('.vb-preferences-header h2')?.textContent === 'Aparência'`, 'the appearance section did not open');
    await click('[data-definicao="appearance.letra"] .vb-model-trigger');
    await click('.vb-select-option', 'Monoespaçada');
    await until(`document.documentElement.dataset.chatFont === 'mono'`, 'the font did not change');
    await click('.vb-preferences-close');
    await new Promise((r) => setTimeout(r, 500));

    // The disk fills while the app runs: the next thing it cannot store is told.
    disk.fill();
    expect(statfsSync(disk.folder).bavail).toBe(0);
    await click('button[aria-label="Ocultar menu lateral"]');
    expect(await notice(writeText)).toBe(`${writeText} ${fullAdvice}`);
    await quit(app);

    // The engine, failing to open its local-storage database on the full disk, deleted it in the
    // runs measured here, though not in every one: gone it is, so the starts below rely on the copy.
    const engineStorage = join(disk.folder, 'webview/localstorage');
    rmSync(engineStorage, { recursive: true, force: true });
    app = await start();
    // Whether the engine can still open its files on the full disk varies: the start says that
    // storage fails, that it shows the copy, that the copy cannot be written, or at least that it
    // lost what it held.
    await notice(startText, unreadableText, copyFailingText, restoredText);
    await quit(app);
    rmSync(engineStorage, { recursive: true, force: true });

    disk.unfill();
    app = await start();
    await notice(restoredText);
    await waitForComposer(app);
    expect(await page('document.querySelector(".vb-composer-input").value')).toBe('rascunho por enviar');
    expect(await page('document.documentElement.dataset.chatFont')).toBe('mono');
    await openCode();
    expect(await listedSessions(3)).toEqual([...requests].sort());
    await click('.vb-code-session', 'pedido dois');
    await until(`document.querySelector('${shown} .vb-code-thread')?.textContent.includes('Sou o Vebo Code de testes')`, 'the session did not open with its thread');
  }, 300_000);

  it('tells at start on a read-only data folder, says nothing more as writes fail, and loses nothing', async (context) => {
    if (!disk.mounted) context.skip('a tmpfs cannot be mounted here (the test needs root)');
    if (app) await quit(app);
    app = await start(true);
    await waitForComposer(app);
    const said = await notice(startText, unreadableText);
    expect(said.endsWith(readOnlyAdvice(app.dataDir))).toBe(true);
    // Writes that fail after that are part of what was said: no other notice comes.
    await app.browser.execute(() => {
      const seen = new Set<string>();
      (window as unknown as { vbNotices: Set<string> }).vbNotices = seen;
      const note = () => document.querySelectorAll('.vb-toast > span').forEach((e) => seen.add(e.textContent ?? ''));
      note();
      new MutationObserver(note).observe(document.body, { childList: true, subtree: true });
    });
    await (await app.browser.$('.vb-composer-input')).setValue('escrito sem onde guardar');
    // A theme the native side cannot keep either is part of what was said.
    await app.browser.keys(['Control', ',']);
    await click('.vb-preferences-nav button', 'Aparência');
    await click('[role="radio"][aria-label="Escuro"]');
    await until(`document.documentElement.getAttribute('data-theme') === 'dark'`, 'the theme did not change');
    await click('.vb-preferences-close');
    await openCode();
    await new Promise((r) => setTimeout(r, 1000));
    expect(await page('[...window.vbNotices]')).toEqual([said]);
    await quit(app);

    app = await start();
    await waitForComposer(app);
    await openCode();
    expect(await listedSessions(3)).toEqual([...requests].sort());
  }, 120_000);
});

describe('a damaged session list', () => {
  let app: AppSession | undefined;
  const project = realpathSync(mkdtempSync(join(tmpdir(), 'vebo-e2e-storage-')));
  const { until, page, notice, openCode, makeSessions, listedSessions } = driving(() => app!);
  const listKey = 'vebocode.workspace.lista@vebochat.test';

  afterAll(async () => {
    await app?.close();
    rmSync(project, { recursive: true, force: true });
  });

  it('is kept aside, the sessions are listed again from their records, and a new session joins them', async () => {
    app = await startWithProject(project, { email: 'lista@vebochat.test', name: 'Rita Lista' });
    await openCode();
    await makeSessions(requests.slice(0, 2));
    const whole = await page<string>(`localStorage.getItem(${JSON.stringify(listKey)})`);
    expect(JSON.parse(whole)).toHaveLength(2);

    const cut = whole.slice(0, -7);
    const aside = () => page<string[]>(`Object.keys(localStorage).filter((k) => k.startsWith(${JSON.stringify(`${listKey}.danificado-`)})).map((k) => localStorage.getItem(k))`);
    // Under load the engine can lose a write made just before the page reloads: cut it again then.
    for (let attempt = 0; attempt < 3 && (await aside()).length === 0; attempt++) {
      await app.browser.execute((key: string, text: string) => localStorage.setItem(key, text), listKey, cut);
      await new Promise((r) => setTimeout(r, 300));
      await reloadPage(app);
      await waitForComposer(app);
    }
    await notice(damagedText);
    expect(await aside()).toEqual([cut]);
    await openCode();
    expect(await listedSessions(2)).toEqual(requests.slice(0, 2).sort());

    await makeSessions(['pedido novo']);
    await until(`JSON.parse(localStorage.getItem(${JSON.stringify(listKey)})).length === 3`, 'the new session did not join the list');
    expect(await listedSessions(3)).toEqual([...requests.slice(0, 2), 'pedido novo'].sort());
  }, 240_000);
});
