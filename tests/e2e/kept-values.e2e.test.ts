// What the user typed and chose survives runs that end badly. A run whose local storage folder is
// read-only works on the copy; its draft and theme are there at the next normal start and stay
// at the later ones. Steady typing that never pauses is stored as it goes: after a kill, all that
// was typed up to a moment before is back.
import { spawnSync } from 'node:child_process';
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { appPid, createTestUser, eventually, signIn, waitForComposer, type AppSession } from './harness';
import { computer, copyValues } from './same-computer';
import { readProc, statFields } from './web-process';

const input = '.vb-composer-input';
const storageFolder = 'webview/localstorage';
const unreadableLead = 'Não foi possível abrir os dados da app neste computador';
const notices = `[...document.querySelectorAll('.vb-toast > span')].map((e) => e.textContent)`;
const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));

const run = (...args: string[]) => {
  const done = spawnSync(args[0], args.slice(1), { encoding: 'utf8' });
  if (done.status !== 0) throw new Error(`${args.join(' ')}: ${done.stderr}`);
};

// Local storage's folder mounted read-only over itself for one start (the rest of the data
// folder stays writable); unmounted once the app has ended.
function readOnlyStorage(dataDir: string): () => void {
  const folder = join(dataDir, storageFolder);
  run('mount', '--bind', folder, folder);
  run('mount', '-o', 'remount,bind,ro', folder);
  return () => run('umount', '-l', folder);
}

const composerValue = (app: AppSession) => app.browser.execute((s: string) => document.querySelector<HTMLTextAreaElement>(s)?.value ?? null, input);
const theme = (app: AppSession) => app.browser.execute(() => document.documentElement.getAttribute('data-theme'));

async function chooseTheme(app: AppSession, label: 'Claro' | 'Escuro'): Promise<void> {
  const until = (check: string, timeoutMsg: string) =>
    app.browser.waitUntil(async () => (await app.browser.execute(`return !!(${check})`)) === true, { timeoutMsg, interval: 100 });
  await app.browser.keys(['Control', ',']);
  await until(`document.querySelector('dialog.vb-preferences-dialog')?.open`, 'the settings did not open');
  await app.browser.execute(`[...document.querySelectorAll('.vb-preferences-nav button')].find((b) => b.textContent.includes('Aparência')).click()`);
  await until(`document.querySelector('[role="radio"][aria-label="${label}"]')`, 'no theme control');
  await app.browser.execute(`document.querySelector('[role="radio"][aria-label="${label}"]').click()`);
  await app.browser.execute(`document.querySelector('.vb-preferences-close').click()`);
}

// The app and the processes it started (its web and network processes), killed at once: nothing
// of the page runs after, not even what a page going away would do.
function killWithItsProcesses(app: AppSession): void {
  const pid = appPid(app.env);
  const children = readdirSync('/proc')
    .filter((name) => /^\d+$/.test(name) && readProc(`/proc/${name}/stat`) !== '')
    .map(Number)
    .filter((child) => Number(statFields(`/proc/${child}/stat`)[1]) === pid);
  for (const victim of [...children, pid]) process.kill(victim, 'SIGKILL');
}

async function replaceDraft(app: AppSession, text: string): Promise<void> {
  await (await app.browser.$(input)).setValue(text);
  await eventually(() => composerValue(app)).toBe(text);
}

describe('a run on a read-only local storage', () => {
  const pc = computer();
  afterAll(() => pc.end());

  it('keeps its draft and theme at the next normal start, and no later start rolls them back', async () => {
    const token = await createTestUser(`so-leitura-${Date.now()}@vebochat.test`, 'Rita Leitura');
    await signIn(await pc.start(), token);
    await waitForComposer(pc.app);
    await replaceDraft(pc.app, 'escrito com disco');
    await chooseTheme(pc.app, 'Escuro');
    await pc.app.browser.waitUntil(async () => (await copyValues(pc.app)).includes('escrito com disco'), { timeoutMsg: 'the draft never reached the copy' });
    await pc.quit();

    const app = await pc.start(readOnlyStorage);
    await waitForComposer(app);
    await app.browser.waitUntil(async () => ((await app.browser.execute(`return ${notices}`)) as string[]).some((t) => t.startsWith(unreadableLead)), {
      timeoutMsg: 'no notice that local storage could not be used',
    });
    expect(await composerValue(app)).toBe('escrito com disco');
    expect(await theme(app)).toBe('dark');
    await replaceDraft(app, 'escrito só na cópia');
    await chooseTheme(app, 'Claro');
    await app.browser.waitUntil(async () => (await copyValues(app)).includes('escrito só na cópia'), { timeoutMsg: 'the draft never reached the copy' });
    await pc.quit();

    for (let start = 0; start < 2; start++) {
      await pc.start();
      await waitForComposer(pc.app);
      await eventually(() => composerValue(pc.app)).toBe('escrito só na cópia');
      expect(await theme(pc.app)).toBe('light');
      await pc.quit();
    }
  }, 240_000);
});

describe('steady typing that never pauses', () => {
  const pc = computer();
  afterAll(() => pc.end());

  it('is back after a kill up to at least 1.5 s before it', async () => {
    const token = await createTestUser(`sem-pausa-${Date.now()}@vebochat.test`, 'Rita Teclas');
    await signIn(await pc.start(), token);
    await waitForComposer(pc.app);
    const field = await pc.app.browser.$(input);
    await field.click();
    // A key every 200 ms for 8 s; each noted once the page has it.
    const text = 'uma frase escrita devagar, tecla a tecla, sem parar';
    const typedAt: number[] = [];
    const begin = Date.now();
    for (let k = 0; k < 40; k++) {
      await field.addValue(text[k % text.length]);
      typedAt.push(Date.now());
      await pause(Math.max(0, begin + (k + 1) * 200 - Date.now()));
    }
    const typed = (await composerValue(pc.app)) ?? '';
    expect(typed).toHaveLength(40);
    const killedAt = typedAt[typedAt.length - 1] + 200;
    await pause(Math.max(0, killedAt - Date.now()));
    killWithItsProcesses(pc.app);
    await pc.quit();

    await pc.start();
    await waitForComposer(pc.app);
    const surely = typedAt.filter((at) => at <= killedAt - 1500).length;
    await eventually(async () => ((await composerValue(pc.app)) ?? '').length).toBeGreaterThanOrEqual(surely);
    expect(typed.startsWith((await composerValue(pc.app)) ?? '')).toBe(true);
  }, 120_000);
});
