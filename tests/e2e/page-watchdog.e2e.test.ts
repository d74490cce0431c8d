// The app watches its page from its own process: a page stuck in one long task (by the test
// build's signal, with no input at all) is still ended past the memory limit, and the user comes
// back where they were; it is still offered to be reloaded within seconds. Quitting, by Ctrl+Q or
// by a signal, leaves no process of the app behind, and a signal keeps the draft typed a moment
// before it.
import { spawnSync } from 'node:child_process';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { composerValue, endsWithin, noneLeft, typeThenEnd } from './app-exit';
import { typeInto } from './desktop-host';
import { appPid, createTestUser, eventually, onElement, restartApp, serviceUrl, signIn, startApp, waitForComposer, type AppSession, type StartOptions } from './harness';
import { descendants } from './web-process';

const input = '.vb-composer-input';
const offerTitle = 'Sem resposta — VeboChat';
const noticeTitle = 'Aviso — VeboChat';
// Over what the signed-in page holds at rest, and under what the stuck page takes on top.
const limitMb = 700;
const stuckPageMb = 800;

/** The visible window of process `pid` whose title matches `name`, if one shows. */
function windowNamed(pid: number, name: string): string | undefined {
  const run = spawnSync('xdotool', ['search', '--all', '--onlyvisible', '--pid', String(pid), '--name', name], { encoding: 'utf8' });
  return run.status === 0 ? run.stdout.trim().split('\n')[0] : undefined;
}

async function start(options: StartOptions = {}): Promise<AppSession> {
  const app = await startApp({ attached: true, ...options });
  await app.browser.waitUntil(() => app.browser.execute(() => '__vebo' in window), { timeout: 15_000, timeoutMsg: 'no bridge' });
  return app;
}

describe('a page stuck in one long task that takes memory past the limit', () => {
  let app: AppSession;
  let token = '';
  const email = `vigia-memoria-${Date.now()}@vebochat.test`;
  const prompt = 'Memória presa: que horas são?';
  const draft = 'rascunho que espera pela recarga';

  beforeAll(async () => {
    token = await createTestUser(email, 'Vera Vigia');
    app = await start({ env: { VEBO_TEST_PAGE_MEMORY_LIMIT_MB: String(limitMb), VEBO_TEST_STUCK_PAGE_MB: String(stuckPageMb) } });
    await signIn(app, token);
  });
  afterAll(async () => {
    await app?.close();
  });

  it('is ended from the app, loaded again with the notice, and the user is back in the conversation with the draft', async () => {
    await onElement(app.browser, input, (field) => field.addValue(prompt));
    await app.browser.keys('Enter');
    let id = '';
    let title = '';
    await eventually(async () => {
      const response = await fetch(`${serviceUrl}/api/conversations`, { headers: { authorization: `Bearer ${token}` } });
      const { conversations } = (await response.json()) as { conversations: { id: string; title: string }[] };
      ({ id = '', title = '' } = conversations[0] ?? {});
      return id;
    }).not.toBe('');
    expect(title).not.toBe('');
    // The reply has come, and the draft is stored.
    await eventually(() => app.browser.execute(() => document.querySelector('.vb-composer-input:not([disabled])') !== null)).toBe(true);
    await onElement(app.browser, input, (field) => field.addValue(draft));
    await eventually(() => app.browser.execute((key: string) => localStorage.getItem(key), `vb-draft-${email}/${id}`)).toBe(draft);

    const stuckAt = Date.now();
    process.kill(appPid(app.env), 'SIGUSR2');
    await eventually(async () => app.log(), 60_000).toMatch(/a web process holds \d+ MB, past the limit of 700 MB; ending it/);
    await eventually(async () => app.log()).toContain('lost its web process (it exceeded its memory limit); loading the page again');
    console.log(`stuck page past the limit ended and reloading after ${Date.now() - stuckAt} ms`);

    await app.reconnect();
    await waitForComposer(app);
    // Back in the conversation as the service has it (a new chat is titled the app's name), with the draft.
    await eventually(() => app.browser.getTitle()).toContain(title);
    await eventually(() => app.browser.execute(() => document.body.textContent?.includes('Memória presa: que horas são?') ?? false)).toBe(true);
    await eventually(() => composerValue(app)).toBe(draft);
    expect(app.log()).toContain('told the user: O VeboChat ultrapassou o limite de memória e foi recarregado.');
    expect(windowNamed(appPid(app.env), noticeTitle)).toBeDefined();
  });
});

describe('a page stuck in one long task with no input', () => {
  let app: AppSession;

  beforeAll(async () => {
    app = await start();
  });
  afterAll(async () => {
    await app?.close();
  });

  it('is offered to be reloaded within 10 s, and quitting leaves no process of the app behind', async () => {
    const pid = appPid(app.env);
    const started = descendants(pid);
    const stuckAt = Date.now();
    process.kill(pid, 'SIGUSR2');
    await eventually(async () => windowNamed(pid, offerTitle) !== undefined, 15_000).toBe(true);
    console.log(`offer shown ${Date.now() - stuckAt} ms after the page stuck`);
    expect(Date.now() - stuckAt).toBeLessThan(10_000);
    // Written just before the offer shows; its pipe may be read a moment after the window is seen.
    await eventually(async () => app.log()).toContain('has not answered a ping for some seconds');

    typeInto(windowNamed(pid, offerTitle)!, 'ctrl+q');
    await endsWithin(pid, 10_000);
    await noneLeft(started);
  });
});

// A signal 100 ms after the last key: the page is asked to store what it holds, as on Ctrl+Q.
describe.each(['SIGTERM', 'SIGHUP'] as const)('%s right after typing', (signal) => {
  let app: AppSession;

  beforeAll(async () => {
    app = await startApp();
    await signIn(app, await createTestUser(`vigia-${signal.toLowerCase()}-${Date.now()}@vebochat.test`, 'Sinal'));
  });
  afterEach(async () => {
    await app?.close();
  });

  it('ends the app within about a second, leaves no process behind, and keeps the whole draft', async () => {
    const draft = `escrito ate ao sinal ${signal.toLowerCase()}`;
    const { exitMs, started } = await typeThenEnd(app, draft, (pid) => process.kill(pid, signal));
    console.log(`${signal}: the app ended ${exitMs} ms after the signal`);
    // About a second (the page's own bound); generous for a busy machine.
    expect(exitMs).toBeLessThan(3_000);
    expect(app.log()).toContain('asked to end by a signal; quitting');
    // The orderly quit stored already: the shutdown does not store again.
    expect(app.log()).not.toContain('ended by the desktop session');
    await noneLeft(started);

    app = await restartApp(app);
    await waitForComposer(app);
    await eventually(() => composerValue(app)).toBe(draft);
  });
});
