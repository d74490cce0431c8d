// The built bundle in a real engine: it runs under the production policy, the palettes and the
// reduced-motion switch resolve as the style sheet intends, and the window frame is laid out and
// wired to the bridge. Only the frame is relied on, not what the application shows inside it.
import { installFakeDoor } from '../../web/test/fake-door.ts';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest';
import { launchChromium, serveBundle } from './browser.ts';

let browser: Browser;
let server: { url: string; close(): Promise<void> };

beforeAll(async () => {
  [browser, server] = await Promise.all([launchChromium(), serveBundle(inject('bundleDir'))]);
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

interface PageOptions {
  storedTheme?: string;
  platform?: string;
  colorScheme?: 'light' | 'dark';
  reducedMotion?: 'reduce' | 'no-preference';
  insideDesktop?: boolean;
}

// A fresh page. Inside the desktop, a stand-in message handler records every posted message.
async function open(options: PageOptions = {}): Promise<Page> {
  const context = await browser.newContext({
    colorScheme: options.colorScheme ?? 'light',
    reducedMotion: options.reducedMotion ?? 'no-preference',
    viewport: { width: 1100, height: 760 },
  });
  await context.addInitScript((o: PageOptions) => {
    const w = window as unknown as Record<string, unknown>;
    w.__violations = [];
    document.addEventListener('securitypolicyviolation', (e) => (w.__violations as string[]).push(e.violatedDirective));
    if (o.storedTheme) localStorage.setItem('vebochat.desktop-theme', o.storedTheme);
    if (o.platform) Object.defineProperty(Navigator.prototype, 'platform', { get: () => o.platform });
    // What the document looked like when the application first rendered into the root.
    new MutationObserver((_, observer) => {
      if (!document.getElementById('root')?.firstChild) return;
      w.__atFirstRender = {
        theme: document.documentElement.getAttribute('data-theme'),
        background: getComputedStyle(document.body).backgroundColor,
      };
      observer.disconnect();
    }).observe(document, { childList: true, subtree: true });
  }, options);
  if (options.insideDesktop) {
    // A native side that answers every command with nothing, keeping what the page sent.
    await context.addInitScript(`window.__posted = []; (${installFakeDoor})((cmd, args) => {
      window.__posted.push({ cmd, args });
      return JSON.stringify({ ok: cmd === 'plugin:window|is_fullscreen' ? false : null });
    });`);
  }
  const page = await context.newPage();
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  (page as Page & { errors: string[] }).errors = errors;
  await page.goto(server.url);
  await page.waitForSelector('.vb-desktop-window');
  return page;
}

const token = (page: Page, name: string, selector = 'body') =>
  page.$eval(selector, (element, n) => getComputedStyle(element).getPropertyValue(n).trim(), name);

describe('the bundle in Chromium', () => {
  it('runs under the production policy, which refuses inline scripts and other origins', async () => {
    const page = await open();
    expect((page as Page & { errors: string[] }).errors).toEqual([]);
    expect(await page.evaluate(() => (window as unknown as { __violations: string[] }).__violations)).toEqual([]);
    expect(await page.$$eval('script', (scripts) => scripts.every((s) => s.src !== '' && s.textContent === ''))).toBe(true);

    const inlineRan = await page.evaluate(() => {
      const script = document.createElement('script');
      script.textContent = 'window.__inline = true';
      document.head.append(script);
      return (window as unknown as { __inline?: boolean }).__inline ?? false;
    });
    expect(inlineRan).toBe(false);
    const refused = await page.evaluate(() => fetch('https://example.com/').then(() => false, () => true));
    expect(refused).toBe(true);
    await page.context().close();
  });

  it.each<[string, PageOptions, string, string, string]>([
    ['stored dark on a light system', { storedTheme: 'dark' }, 'dark', 'rgb(8, 13, 20)', '#dc2626'],
    ['stored light on a dark system', { storedTheme: 'light', colorScheme: 'dark' }, 'light', 'rgb(252, 252, 251)', '#ef4444'],
    ['following a dark system', { colorScheme: 'dark' }, '', 'rgb(8, 13, 20)', '#ef4444'],
    ['a stored value that is no theme', { storedTheme: 'sepia' }, '', 'rgb(252, 252, 251)', '#dc2626'],
    ['macOS, stored dark', { storedTheme: 'dark', platform: 'MacIntel' }, 'dark', 'rgb(30, 30, 30)', '#dc2626'],
  ])('palette: %s', async (_name, options, theme, background, destructive) => {
    const page = await open(options);
    const first = await page.evaluate(() => (window as unknown as { __atFirstRender: unknown }).__atFirstRender);
    expect(first).toEqual({ theme: theme || null, background });
    expect(await token(page, '--destructive')).toBe(destructive);
    if (options.platform) expect(await token(page, '--ring')).toBe('#568ae7');
    await page.context().close();
  });

  // Reduced motion stops every decoration but leaves spinners turning: they say that work goes on.
  // Only colour and opacity keep their transitions.
  const calm = 'opacity, color, background-color, border-color, outline-color, box-shadow, fill, stroke';
  it.each<[string, PageOptions, boolean, string, string]>([
    ['by default', {}, false, 'vb-esqueleto-respirar', 'opacity, translate'],
    ['under the system preference', { reducedMotion: 'reduce' }, false, 'none', calm],
    ['under the display preference', {}, true, 'none', calm],
  ])('reduced motion %s', async (_name, options, attribute, animation, transition) => {
    const page = await open(options);
    const names = await page.evaluate((reduce) => {
      if (reduce) document.documentElement.setAttribute('data-reduce-motion', 'true');
      const made = ['vb-atualizacao-roda', 'vb-esqueleto'].map((className) => {
        const element = document.createElement('span');
        element.className = className;
        document.body.append(element);
        return element;
      });
      const toast = document.createElement('div');
      toast.className = 'vb-toast';
      document.body.append(toast);
      return [...made.map((element) => getComputedStyle(element).animationName), getComputedStyle(toast).transitionProperty];
    }, attribute);
    expect(names).toEqual(['vb-atualizacao-roda', animation, transition]);
    await page.context().close();
  });

  it('lays out the window frame and lets clicks through the notice region', async () => {
    const page = await open();
    const box = (selector: string) => page.$eval(selector, (e) => e.getBoundingClientRect().toJSON());
    expect((await box('.vb-window-chrome')).height).toBe(56);
    expect((await box('.vb-window-sidebar-slot')).width).toBe(232);
    const buttons = await page.$$eval('.vb-window-controls > button', (all) => all.map((b) => b.getBoundingClientRect().width));
    expect(buttons).toEqual([46, 46, 46]);

    const passesThrough = await page.evaluate(() => {
      const region = document.createElement('div');
      region.className = 'vb-toasts';
      region.innerHTML = '<div class="vb-toast"><span>Aviso</span></div>';
      document.body.append(region);
      const r = region.getBoundingClientRect();
      const t = region.querySelector('.vb-toast')!.getBoundingClientRect();
      const beside = document.elementFromPoint(r.left + 2, t.top - 4);
      const onNotice = document.elementFromPoint(t.left + t.width / 2, t.top + t.height / 2);
      return { beside: region.contains(beside), onNotice: region.contains(onNotice) };
    });
    expect(passesThrough).toEqual({ beside: false, onNotice: true });
    await page.context().close();
  });

  it('wires the caption buttons to the window commands', async () => {
    const page = await open({ insideDesktop: true });
    await page.click('button[aria-label="Minimizar janela"]');
    await page.click('button[aria-label="Maximizar ou restaurar janela"]');
    await page.click('button[aria-label="Fechar janela"]');
    const sent = () =>
      page.evaluate(() =>
        (window as unknown as { __posted: { cmd: string; args: unknown }[] }).__posted.filter((m) =>
          m.cmd.startsWith('plugin:window|'),
        ),
      );
    await expect.poll(sent).toEqual(
      expect.arrayContaining([
        { cmd: 'plugin:window|is_fullscreen', args: { label: 'main' } },
        { cmd: 'plugin:window|minimize', args: { label: 'main' } },
        { cmd: 'plugin:window|toggle_maximize', args: { label: 'main' } },
        { cmd: 'plugin:window|close', args: { label: 'main' } },
      ]),
    );
    await page.context().close();
  });
});
