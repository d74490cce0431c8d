// The main window's page outlives the loss of its web process: a message nested deep
// enough to crash that process leaves a working page, loaded again, behind it.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startApp, type AppSession } from './harness';

type Marked = Window & { __beforeCrash?: boolean };

describe('the main window after its page process is lost', () => {
  let app: AppSession;
  beforeAll(async () => {
    app = await startApp({ attached: true });
  });
  afterAll(async () => {
    await app?.close();
  });

  it('loads the page again, and the page answers the bridge', async () => {
    const { browser } = app;
    await browser.waitUntil(() => browser.execute(() => '__vebo' in window), {
      timeout: 10_000,
      timeoutMsg: 'the page never installed its bridge',
    });
    await browser.execute(() => {
      (window as Marked).__beforeCrash = true;
      localStorage.setItem('page-process-test', 'kept');
    });

    // Sent after this script has answered, since the process dies with it.
    await browser.execute(() => {
      setTimeout(() => {
        let nested: unknown[] = [];
        for (let i = 0; i < 30_000; i++) nested = [nested];
        window.postMessage({ veboRequest: 1_000_000_000, cmd: 'x', args: { nested } }, '*');
      }, 300);
    });

    // WebKit ends the WebDriver session of a page that crashed; the app lives on.
    await browser.waitUntil(async () => app.log().includes('lost its web process'), {
      timeout: 20_000,
      timeoutMsg: 'the app never noticed the lost process',
    });
    await app.reconnect();
    // A fresh page at the app's origin, with what it stored, that answers the bridge.
    const page = app.browser;
    await page.waitUntil(() => page.execute(() => '__vebo' in window), { timeout: 10_000, timeoutMsg: 'no bridge after the reload' });
    expect(await page.getUrl()).toBe('vebochat://localhost/');
    expect(await page.execute(() => (window as Marked).__beforeCrash ?? false)).toBe(false);
    expect(await page.execute(() => localStorage.getItem('page-process-test'))).toBe('kept');
    expect(await app.bridge('code_environment')).toEqual({ ok: true });
    expect(app.log().match(/lost its web process/g)).toHaveLength(1);
  });
});
