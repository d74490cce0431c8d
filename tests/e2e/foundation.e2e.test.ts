// The real application: its window, its origin and policy, and the script bridge.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startApp, type AppSession } from './harness';

describe('the main window', () => {
  let app: AppSession;
  beforeAll(async () => {
    app = await startApp();
  });
  afterAll(async () => {
    await app?.close();
  });

  it('is titled VeboChat at 1100 × 760 and cannot shrink below 720 × 480', async () => {
    const { browser } = app;
    expect(await browser.getTitle()).toBe('VeboChat');
    const inner = await browser.execute(() => [window.innerWidth, window.innerHeight]);
    expect(inner).toEqual([1100, 760]);
    await browser.setWindowSize(300, 200);
    const shrunk = await browser.execute(() => [window.innerWidth, window.innerHeight]);
    expect(shrunk[0]).toBeGreaterThanOrEqual(720);
    expect(shrunk[1]).toBeGreaterThanOrEqual(480);
  });

  it('shows the page from the application origin, with its module and style sheet loaded', async () => {
    const { browser } = app;
    expect(await browser.getUrl()).toBe('vebochat://localhost/');
    expect(await browser.execute(() => isSecureContext)).toBe(true);
    await browser.waitUntil(() => browser.execute(() => (document.getElementById('root')?.childElementCount ?? 0) > 0), {
      timeout: 10_000,
      timeoutMsg: 'the main module never rendered into #root',
    });
    const styled = await browser.execute(() => [...document.styleSheets].some((sheet) => sheet.cssRules.length > 0));
    expect(styled).toBe(true);
  });

  it('lets the policy refuse a fetch to a third origin', async () => {
    const outcome = await app.browser.executeAsync((done: (v: string) => void) => {
      fetch('https://example.org/').then(
        () => done('loaded'),
        (e: unknown) => done(`refused: ${String(e)}`),
      );
    });
    expect(outcome).toMatch(/^refused/);
  });

  it('reads a Blob back through text(), a fetch of its blob: address and FileReader', async () => {
    const text = 'Olá — ficheiro ✓';
    const read = await app.browser.executeAsync((content: string, done: (v: unknown) => void) => {
      const blob = new Blob([content], { type: 'text/plain' });
      const url = URL.createObjectURL(blob);
      const viaReader = new Promise<string>((resolve, reject) => {
        const reader = new FileReader();
        reader.onload = () => resolve(String(reader.result));
        reader.onerror = () => reject(reader.error);
        reader.readAsText(blob);
      });
      Promise.all([blob.text(), fetch(url).then((r) => r.text()), viaReader]).then(
        ([own, fetched, reader]) => done({ own, fetched, reader }),
        (e: unknown) => done(`failed: ${String(e)}`),
      );
    }, text);
    expect(read).toEqual({ own: text, fetched: text, reader: text });
  });

  it('answers a command through the bridge, and a failure as an envelope', async () => {
    expect(await app.bridge('code_environment')).toEqual({ ok: true });
    expect(await app.bridge('no_such_command')).toEqual({ err: 'command no_such_command not found' });
    const bad = await app.bridge('code_read_file', { root: '/tmp' });
    expect(bad.err).toMatch(/`path`.*code_read_file/);
  });

  it('refuses plugin commands outside the grant', async () => {
    const refused = await app.bridge('plugin:process|exit', { code: 0 });
    expect(refused.err).toMatch(/not allowed/);
  });
});
