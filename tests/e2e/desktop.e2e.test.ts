// The desktop frame of the real app: a deep link handed over by a second launch; the main
// window hidden by its close while a panel shows the menu-bar icon, and shown again by the
// next launch; quitting with Ctrl+Q, and on close when no panel could bring the window back.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchOnItsOwn, startIndicatorHost, typeInto } from './desktop-host';
import { instanceRunning, startApp, type AppSession } from './harness';

type Recorder = Window & { __vebo: { emit(event: string, payload: unknown): void }; __links: unknown[] };

describe('the desktop frame', () => {
  let app: AppSession;
  beforeAll(async () => {
    app = await startApp();
  });
  afterAll(async () => {
    await app?.close();
  });

  it('hands a morquelta: link from a second launch to the page', async () => {
    const { browser } = app;
    await browser.waitUntil(() => browser.execute(() => '__vebo' in window), {
      timeout: 10_000,
      timeoutMsg: 'the page never installed its bridge',
    });
    // Notes what reaches the page's event delivery, then passes it on to its listeners.
    await browser.execute(() => {
      const page = window as unknown as Recorder;
      page.__links = [];
      const deliver = page.__vebo.emit;
      page.__vebo.emit = (event, payload) => {
        if (event === 'deep-link://new-url') page.__links.push(payload);
        deliver(event, payload);
      };
    });
    expect(await app.bridge('plugin:event|listen', { event: 'deep-link://new-url' })).toEqual({ ok: null });

    const link = 'morquelta://auth?state=Zm9v_YmFy-0123456789abcdefghijklmnopqrstuvwxyzA&code=c%2F1';
    expect(await app.launchAgain([link])).toBe(0);
    await browser.waitUntil(() => browser.execute(() => (window as unknown as Recorder).__links.length > 0), {
      timeout: 10_000,
      timeoutMsg: 'the link never reached the page',
    });
    expect(await browser.execute(() => (window as unknown as Recorder).__links)).toEqual([[link]]);
    expect(await app.bridge('plugin:deep-link|get_current')).toEqual({ ok: [link] });
  });

  it('hides the main window on close while a panel shows the icon, and shows it again on the next launch', async () => {
    const { browser } = app;
    const visibility = () => browser.execute(() => document.visibilityState);
    expect(await visibility()).toBe('visible');
    const stopHost = await startIndicatorHost(app.env);
    try {
      expect(await app.bridge('plugin:window|close', { label: 'main' })).toEqual({ ok: null });
      await browser.waitUntil(async () => (await visibility()) === 'hidden', {
        timeout: 10_000,
        timeoutMsg: 'closing did not hide the window',
      });
    } finally {
      await stopHost();
    }
    // The process and its page live on behind the hidden window.
    expect(await app.bridge('code_environment')).toEqual({ ok: true });

    expect(await app.launchAgain([])).toBe(0);
    await browser.waitUntil(async () => (await visibility()) === 'visible', {
      timeout: 10_000,
      timeoutMsg: 'the second launch did not show the window',
    });
  });

  it('quits when its close button is pressed and no panel could show the icon', async () => {
    // Pressed after this call returns: the app may be gone before it could answer.
    await app.browser.execute(() => {
      setTimeout(() => document.querySelector<HTMLElement>('button[aria-label="Fechar janela"]')?.click(), 100);
    });
    await app.browser.waitUntil(async () => !instanceRunning(app.env), {
      timeout: 10_000,
      timeoutMsg: 'the app is still running',
    });
  });
});

describe('quitting from the keyboard', () => {
  it('ends the app with status 0 on Ctrl+Q in its window', async () => {
    const own = await launchOnItsOwn();
    try {
      typeInto(own.window, 'ctrl+q');
      expect(await Promise.race([own.exited, new Promise((r) => setTimeout(() => r('still running'), 10_000))])).toBe(0);
    } finally {
      own.child.kill('SIGKILL');
    }
  });
});
