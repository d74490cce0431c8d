// The window frame and the theme in the real application (WebKitGTK): the stored palette is on
// the page when it loads, and the page's own caption buttons reach the native window.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startApp, type AppSession } from './harness';

describe('the window frame', () => {
  let app: AppSession;
  beforeAll(async () => {
    app = await startApp();
  });
  afterAll(async () => {
    await app?.close();
  });

  async function reloadWithTheme(stored: string | null) {
    const { browser } = app;
    await browser.execute((value: string | null) => {
      if (value === null) localStorage.removeItem('vebochat.desktop-theme');
      else localStorage.setItem('vebochat.desktop-theme', value);
    }, stored);
    await browser.refresh();
    await browser.waitUntil(async () => browser.execute(() => document.querySelector('.vb-desktop-window') !== null), {
      timeout: 15_000,
    });
    return browser.execute(() => ({
      theme: document.documentElement.getAttribute('data-theme'),
      background: getComputedStyle(document.body).backgroundColor,
    }));
  }

  it('applies the stored palette as the page loads, dark and light', async () => {
    expect(await reloadWithTheme('dark')).toEqual({ theme: 'dark', background: 'rgb(8, 13, 20)' });
    expect(await reloadWithTheme('light')).toEqual({ theme: 'light', background: 'rgb(252, 252, 251)' });
    expect(await reloadWithTheme('sepia')).toMatchObject({ theme: null });
    expect(await app.browser.execute(() => localStorage.getItem('vebochat.desktop-theme'))).toBeNull();
  });

  it('draws its own chrome with caption buttons on Linux', async () => {
    const layout = await app.browser.execute(() => ({
      frame: document.querySelector('.vb-desktop-window')?.className,
      chrome: document.querySelector('.vb-window-chrome')?.getBoundingClientRect().height,
      buttons: [...document.querySelectorAll('.vb-window-controls > button')].map((b) => [
        b.getAttribute('aria-label'),
        b.getBoundingClientRect().width,
      ]),
    }));
    expect(layout).toEqual({
      frame: 'vb-desktop-window is-windows',
      chrome: 56,
      buttons: [
        ['Minimizar janela', 46],
        ['Maximizar ou restaurar janela', 46],
        ['Fechar janela', 46],
      ],
    });
  });

  it('controls the native window from the caption buttons without a failure notice', async () => {
    const { browser } = app;
    const size = () => browser.execute(() => [window.innerWidth, window.innerHeight]);
    const before = await size();
    const maximise = await browser.$('button[aria-label="Maximizar ou restaurar janela"]');
    await maximise.click();
    await browser.waitUntil(async () => (await size())[0] > before[0], { timeout: 5_000, timeoutMsg: 'not maximised' });
    await maximise.click();
    await browser.waitUntil(async () => (await size())[0] === before[0], { timeout: 5_000, timeoutMsg: 'not restored' });
    await (await browser.$('button[aria-label="Minimizar janela"]')).click();
    await browser.waitUntil(() => browser.execute(() => document.visibilityState === 'hidden'), {
      timeout: 5_000,
      timeoutMsg: 'not minimised',
    });
    expect(await browser.execute(() => document.body.textContent?.includes('Não foi possível controlar a janela.'))).toBe(
      false,
    );
    expect(await app.bridge('plugin:window|is_fullscreen', { label: 'main' })).toEqual({ ok: false });
  });
});
