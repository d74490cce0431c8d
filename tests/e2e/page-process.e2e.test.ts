// The main window's page outlives the loss of its web process and a freeze: a message nested
// deep enough to crash that process, or a page past its memory limit, leaves a working page,
// loaded again, behind it, and a notice that says why; a page whose thread is stuck (frozen by
// the test build's signal) is offered to be reloaded, and comes back with the draft typed
// before; quitting leaves no web process behind.
import { spawnSync } from 'node:child_process';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { mainWindowOf, typeInto } from './desktop-host';
import { appPid, createTestUser, signIn, startApp, waitForComposer, fillField, type AppSession, type StartOptions } from './harness';
import { running, swellPage, webProcesses } from './web-process';

type Marked = Window & { __beforeLoss?: boolean };

const offerTitle = 'Sem resposta — VeboChat';
const noticeTitle = 'Aviso — VeboChat';

/** The visible window of process `pid` whose title matches `name`, if one shows. */
function windowNamed(pid: number, name: string): string | undefined {
  const run = spawnSync('xdotool', ['search', '--all', '--onlyvisible', '--pid', String(pid), '--name', name], { encoding: 'utf8' });
  return run.status === 0 ? run.stdout.trim().split('\n')[0] : undefined;
}

async function waitFor<T>(read: () => T | undefined, timeoutMs: number, what: string): Promise<T> {
  const start = Date.now();
  for (;;) {
    const value = read();
    if (value !== undefined && value !== false) return value;
    if (Date.now() - start > timeoutMs) throw new Error(`${what} (after ${timeoutMs} ms)`);
    await new Promise((done) => setTimeout(done, 100));
  }
}

const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));

/** Starts the app, with a driver that can attach again after the page's process is lost. */
async function start(options: StartOptions = {}): Promise<AppSession> {
  const app = await startApp({ attached: true, ...options });
  await app.browser.waitUntil(() => app.browser.execute(() => '__vebo' in window), {
    timeout: 10_000,
    timeoutMsg: 'the page never installed its bridge',
  });
  return app;
}

/** After the page's process was lost: a fresh page at the app's origin that answers the bridge. */
async function freshPageAfterLoss(app: AppSession): Promise<void> {
  // WebKit ends the WebDriver session of a page whose process ended; the app lives on.
  await app.reconnect();
  const page = app.browser;
  await page.waitUntil(() => page.execute(() => '__vebo' in window), { timeout: 10_000, timeoutMsg: 'no bridge after the reload' });
  expect(await page.getUrl()).toBe('vebochat://localhost/');
  expect(await page.execute(() => (window as Marked).__beforeLoss ?? false)).toBe(false);
  expect(await app.bridge('code_environment')).toEqual({ ok: true });
}

const mark = (app: AppSession) =>
  app.browser.execute(() => {
    (window as Marked).__beforeLoss = true;
    localStorage.setItem('page-process-test', 'kept');
  });

describe('the main window after its page process crashes', () => {
  let app: AppSession;
  beforeAll(async () => {
    app = await start();
  });
  afterAll(async () => {
    await app?.close();
  });

  it('loads the page again, tells the user, and the page answers the bridge', async () => {
    await mark(app);
    // Sent after this script has answered, since the process dies with it.
    await app.browser.execute(() => {
      setTimeout(() => {
        let nested: unknown[] = [];
        for (let i = 0; i < 30_000; i++) nested = [nested];
        window.postMessage({ veboRequest: 1_000_000_000, cmd: 'x', args: { nested } }, '*');
      }, 300);
    });
    await waitFor(() => app.log().includes('lost its web process'), 20_000, 'the app never noticed the lost process');
    await freshPageAfterLoss(app);
    expect(await app.browser.execute(() => localStorage.getItem('page-process-test'))).toBe('kept');
    expect(app.log().match(/lost its web process/g)).toHaveLength(1);
    expect(app.log()).toContain('told the user: O VeboChat deixou de funcionar e foi recarregado.');
    expect(windowNamed(appPid(app.env), noticeTitle)).toBeDefined();
  });
});

describe('the main window when its page passes the memory limit', () => {
  let app: AppSession;
  beforeAll(async () => {
    // A limit an ordinary allocation of the page passes.
    app = await start({ env: { VEBO_TEST_PAGE_MEMORY_LIMIT_MB: '400' } });
  });
  afterAll(async () => {
    await app?.close();
  });

  it('ends the process, loads the page again and says the memory ran out', async () => {
    await mark(app);
    await swellPage(app);
    await waitFor(() => app.log().includes('exceeded its memory limit'), 30_000, 'the page was never ended for its memory');
    await freshPageAfterLoss(app);
    expect(app.log()).toContain('told the user: O VeboChat ultrapassou o limite de memória e foi recarregado.');
    expect(windowNamed(appPid(app.env), noticeTitle)).toBeDefined();
  });
});

describe('the main window when its page stops answering', () => {
  let app: AppSession;
  let pid = 0;
  const draft = 'Rascunho escrito antes de a página parar';

  beforeAll(async () => {
    app = await start();
    pid = appPid(app.env);
    await signIn(app, await createTestUser(`congelada-${Date.now()}@vebochat.test`, 'Congelada'));
  });
  afterAll(async () => {
    await app?.close();
  });

  // Freezes the page with the test build's signal (for good, or for 20 s), then presses a key in
  // the window, as a user would: the engine measures the page's answer from an input it passed on.
  async function freeze(how: 'for good' | 'for 20 s'): Promise<string> {
    const main = mainWindowOf(app.env);
    await app.browser.execute((seconds: string) => {
      document.documentElement.dataset.vbTestStuckSeconds = seconds;
    }, how === 'for good' ? '' : '20');
    process.kill(pid, 'SIGUSR2');
    await pause(300);
    const frozenAt = Date.now();
    typeInto(main, 'shift');
    const offer = await waitFor(() => windowNamed(pid, offerTitle), 10_000, 'the offer to reload did not show');
    expect(Date.now() - frozenAt).toBeLessThan(10_000);
    return offer;
  }

  it('offers to reload within 10 s and goes away by itself when the page answers again', async () => {
    await freeze('for 20 s');
    // The app's log reaches the test through a pipe, which may come a moment after the window.
    await waitFor(() => app.log().includes('stopped answering; offering to wait or reload it'), 5_000, 'the offer was not logged');
    // The page spins for 20 s, then answers the next input.
    await pause(21_000);
    typeInto(mainWindowOf(app.env), 'shift');
    await waitFor(() => windowNamed(pid, offerTitle) === undefined, 15_000, 'the offer stayed after the page answered');
    expect(app.log()).toContain('answers again');
    expect(await app.browser.execute(() => document.readyState)).toBe('complete');
  });

  it('reloads the page on "Recarregar", with the draft typed before', async () => {
    await fillField(app.browser, '.vb-composer-input', draft);
    // What the page stored before it froze is what a reload keeps.
    await app.browser.waitUntil(
      () => app.browser.execute((text: string) => Object.keys(localStorage).some((key) => key.startsWith('vb-draft-') && localStorage.getItem(key) === text), draft),
      { timeout: 15_000, timeoutMsg: 'the draft was never stored' },
    );
    await mark(app);
    const offer = await freeze('for good');
    typeInto(offer, 'alt+r');
    await waitFor(() => app.log().includes('lost its web process (it was ended on request); loading the page again'), 10_000, 'the page was not reloaded');
    await freshPageAfterLoss(app);
    await waitForComposer(app);
    await app.browser.waitUntil(() => app.browser.execute(() => document.querySelector<HTMLTextAreaElement>('.vb-composer-input')?.value), {
      timeout: 15_000,
      timeoutMsg: 'the composer came back empty',
    });
    expect(await app.browser.execute(() => document.querySelector<HTMLTextAreaElement>('.vb-composer-input')?.value)).toBe(draft);
    // Reloading on request tells nothing more, and the offer is gone.
    expect(app.log()).not.toContain('told the user');
    expect(windowNamed(pid, offerTitle)).toBeUndefined();
  });

  it('offers again after the reload, and quitting leaves no web process behind', async () => {
    const processes = webProcesses(pid);
    expect(processes.length).toBeGreaterThan(0);
    const offer = await freeze('for good');
    // Ctrl+Q is the app's own key, which the frozen page never sees.
    typeInto(offer, 'ctrl+q');
    await waitFor(() => !running(pid) || undefined, 10_000, 'the app did not quit');
    await waitFor(() => processes.every((web) => !running(web)) || undefined, 3_000, 'a web process outlived the app');
  });
});
