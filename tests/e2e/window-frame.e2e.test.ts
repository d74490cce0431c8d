// The window frame and the theme in the real application (WebKitGTK): the stored palette is on
// the page when it loads, and the web view under it takes the chosen theme's colour; the page
// fills the undecorated window, which moves, resizes and maximises from the page's caption row
// and its own edges; the caption buttons reach it, and the global shortcut brings it back from
// the taskbar.
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { geometry, mainWindowOf, xdotool, type Geometry } from './desktop-host';
import { onElement, repoRoot, startApp, type AppSession } from './harness';

// The colour the screen shows at (x, y), read from the X server. Not WebDriver's screenshot:
// a view drawn without accelerated compositing answers it only after its next repaint, and a
// page with nothing left to repaint never has one.
function screenColour(x: number, y: number): number[] {
  const run = spawnSync(join(repoRoot, 'tests/support/screen-colour.py'), [String(x), String(y)], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`could not read the screen: ${run.stderr}`);
  return run.stdout.trim().split(' ').map(Number);
}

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

  // What shows before the page paints (at start, or after a reload) is the web view's own
  // background, seen here through a page made transparent.
  it('gives the web view the background colour of the theme the page chose', async () => {
    const { browser } = app;
    await browser.execute(() => {
      const probe = document.createElement('style');
      probe.id = 'transparent-page';
      probe.textContent = 'html, body, body * { background: transparent !important; visibility: hidden !important; }';
      document.head.append(probe);
    });
    try {
      for (const [theme, colour] of [
        ['dark', [8, 13, 20]],
        ['light', [252, 252, 251]],
      ] as const) {
        expect(await app.bridge('plugin:app|set_app_theme', { theme })).toEqual({ ok: null });
        // The screen shows the last frame drawn, which may still be the one before.
        const corner = geometry(mainWindowOf(app.env));
        let shown: number[] = [];
        await browser
          .waitUntil(async () => (shown = screenColour(corner.x, corner.y)).join() === colour.join(), { timeout: 5_000 })
          .catch(() => {});
        expect(shown).toEqual(colour);
      }
    } finally {
      await app.bridge('plugin:app|set_app_theme', { theme: null });
      await browser.execute(() => document.getElementById('transparent-page')?.remove());
    }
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

  it('gives the whole window to the page: its caption row is the first pixel row', async () => {
    const window = geometry(mainWindowOf(app.env));
    const page = await app.browser.execute(() => ({
      size: [window.innerWidth * devicePixelRatio, window.innerHeight * devicePixelRatio],
      chromeTop: document.querySelector('.vb-window-chrome')?.getBoundingClientRect().top,
    }));
    expect(page).toEqual({ size: [window.width, window.height], chromeTop: 0 });
  });

  it('resizes from its edge and corner, moves by the caption row and maximises on its double click', async () => {
    const { browser } = app;
    const id = mainWindowOf(app.env);
    const settled = async (check: (now: Geometry) => boolean, what: string) => {
      await browser.waitUntil(async () => check(geometry(id)), { timeout: 5_000, timeoutMsg: what });
    };
    // Presses at (x, y) inside the window and holds the button while the pointer goes to
    // (x + dx, y + dy) and stirs there, until the window manager has done `what`. The page asks
    // for the move or resize through the bridge, and a busy machine may answer so late that the
    // pointer has already left the press point: then the window manager starts nothing. Only
    // that case, a window left exactly as it was, earns a fresh press (three in all); a window
    // that moved or resized wrongly fails at once. A press the page answers (`byPage`, the
    // caption row) holds still until the page has had its request to move answered.
    const drag = async (x: number, y: number, dx: number, dy: number, what: string, done: (now: Geometry) => boolean, byPage = false) => {
      const at = geometry(id);
      const [toX, toY] = [at.x + x + dx, at.y + y + dy];
      for (let press = 1; ; press++) {
        const answered = await movesAnswered();
        xdotool('mousemove', String(at.x + x), String(at.y + y), 'mousedown', '1');
        if (byPage) await browser.waitUntil(async () => (await movesAnswered()) > answered, { timeoutMsg: `${what}: the page's request to move was not answered` });
        let reached: boolean;
        try {
          reached = await browser
            .waitUntil(
              async () => {
                xdotool('mousemove', String(toX + 1), String(toY), 'mousemove', String(toX), String(toY));
                return done(geometry(id));
              },
              { timeout: 5_000, interval: 200 },
            )
            .then(() => true, () => false);
        } finally {
          xdotool('mouseup', '1');
        }
        if (reached) return;
        const now = geometry(id);
        const untouched = now.x === at.x && now.y === at.y && now.width === at.width && now.height === at.height;
        if (!untouched || press === 3) throw new Error(`${what} (press ${press}: ${JSON.stringify(now)} from ${JSON.stringify(at)})`);
      }
    };

    // How many of the page's requests to move the window the native side has answered so far.
    await browser.execute(() => {
      const counter = window as unknown as { __movesAnswered: number };
      const asked = new Set<unknown>();
      counter.__movesAnswered = 0;
      window.addEventListener('message', (event) => {
        const data = event.data as { veboRequest?: unknown; veboReply?: unknown; cmd?: unknown } | null;
        if (data?.cmd === 'plugin:window|start_dragging') asked.add(data.veboRequest);
        else if (asked.delete(data?.veboReply)) counter.__movesAnswered++;
      });
    });
    const movesAnswered = () => browser.execute(() => (window as unknown as { __movesAnswered: number }).__movesAnswered);

    // An empty point of the caption row (what it holds depends on the screen shown).
    const caption = await browser.execute(() => {
      const row = document.querySelector('.vb-window-chrome')?.getBoundingClientRect();
      for (let x = (row?.left ?? 0) + 8; row && x < row.right; x += 8) {
        const hit = document.elementFromPoint(x, row.top + row.height / 2);
        if (hit?.closest('.vb-window-chrome') && !hit.closest('button, a, input, textarea, select, [role]')) {
          return { x: Math.round(x), y: Math.round(row.top + row.height / 2) };
        }
      }
      return null;
    });
    if (!caption) throw new Error('the caption row has no empty point');

    // Away from the screen's edges, where the window manager would hold the window back, and
    // above any window an earlier test left (where it first showed depends on those).
    xdotool('windowactivate', '--sync', id, 'windowmove', id, '100', '100');
    await settled((now) => now.x === 100 && now.y === 100, 'the window did not go to 100,100');
    const start = geometry(id);
    await drag(start.width - 2, start.height / 2, 80, 0, 'the right edge did not resize', (now) =>
      now.width === start.width + 80 && now.height === start.height);
    await drag(start.width + 78, start.height - 2, -80, 40, 'the corner did not resize', (now) =>
      now.width === start.width && now.height === start.height + 40);
    const before = geometry(id);
    await drag(caption.x, caption.y, 60, 30, 'the caption row did not move the window', (now) =>
      now.x === before.x + 60 && now.y === before.y + 30, true);

    const moved = geometry(id);
    xdotool('mousemove', String(moved.x + caption.x), String(moved.y + caption.y), 'click', '--repeat', '2', '--delay', '80', '1');
    await settled((now) => now.width > moved.width && now.height > moved.height, 'a double click did not maximise');
    expect(await app.bridge('plugin:window|toggle_maximize', { label: 'main' })).toEqual({ ok: null });
    await settled((now) => now.width === moved.width, 'not restored');
  });

  it('controls the native window from the caption buttons without a failure notice', async () => {
    const { browser } = app;
    const size = () => browser.execute(() => [window.innerWidth, window.innerHeight]);
    const before = await size();
    // Found again for each press: the caption draws itself again as the window changes state.
    const maximise = () => onElement(browser, 'button[aria-label="Maximizar ou restaurar janela"]', (button) => button.click());
    await maximise();
    await browser.waitUntil(async () => (await size())[0] > before[0], { timeout: 5_000, timeoutMsg: 'not maximised' });
    await maximise();
    await browser.waitUntil(async () => (await size())[0] === before[0], { timeout: 5_000, timeoutMsg: 'not restored' });
    // Pressed from the page after this call returns: a click that the WebDriver simulates
    // may wait for the window to answer once it is no longer on screen.
    await browser.execute(() => {
      setTimeout(() => document.querySelector<HTMLElement>('button[aria-label="Minimizar janela"]')?.click(), 50);
    });
    await browser.waitUntil(() => browser.execute(() => document.visibilityState === 'hidden'), {
      timeout: 5_000,
      timeoutMsg: 'not minimised',
    });
    expect(await browser.execute(() => document.body.textContent?.includes('Não foi possível controlar a janela.'))).toBe(
      false,
    );
    expect(await app.bridge('plugin:window|is_fullscreen', { label: 'main' })).toEqual({ ok: false });
  });

  it('brings a minimised window to the front on the first press of the global shortcut', async () => {
    const { browser } = app;
    const visibility = () => browser.execute(() => document.visibilityState);
    // Answered once the window was asked to minimise, so no late request undoes the shortcut.
    expect(await app.bridge('plugin:window|minimize', { label: 'main' })).toEqual({ ok: null });
    await browser.waitUntil(async () => (await visibility()) === 'hidden', { timeout: 5_000, timeoutMsg: 'not minimised' });
    xdotool('key', '--clearmodifiers', 'ctrl+shift+space');
    await browser.waitUntil(async () => (await visibility()) === 'visible', {
      timeout: 5_000,
      timeoutMsg: 'the shortcut did not bring the window back',
    });
  });
});
