// The desktop's own dialogs over the real app: once the folder chooser or the save dialog is
// answered, the window shows the page again at once (not a blank window), and GTK has nothing to
// complain about.
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { geometry, mainWindowOf } from './desktop-host';
import { repoRoot, startApp, type AppSession, type Envelope } from './harness';

// What the screen shows at these points, read from the X server: a blank window is what the user
// sees, whatever the page believes it painted.
function screenColours(points: [number, number][]): number[][] {
  return points.map(([x, y]) => {
    const run = spawnSync(join(repoRoot, 'tests/support/screen-colour.py'), [String(x), String(y)], { encoding: 'utf8' });
    if (run.status !== 0) throw new Error(`could not read the screen: ${run.stderr}`);
    return run.stdout.trim().split(' ').map(Number);
  });
}

function activeWindow(env: NodeJS.ProcessEnv): string {
  const run = spawnSync('xdotool', ['getactivewindow'], { env, encoding: 'utf8' });
  return run.status === 0 ? run.stdout.trim() : '';
}

const dark = [8, 13, 20];
const near = (colour: number[], expected: number[]) => colour.every((value, i) => Math.abs(value - expected[i]) <= 3);

describe('native dialogs', () => {
  let app: AppSession;
  let main = '';

  beforeAll(async () => {
    app = await startApp();
    // A dark page, so a blank (white) window cannot pass for it.
    await app.browser.execute(() => localStorage.setItem('vebochat.desktop-theme', 'dark'));
    await app.browser.refresh();
    await app.browser.waitUntil(() => app.browser.execute(() => document.documentElement.getAttribute('data-theme') === 'dark'), {
      timeout: 15_000,
    });
    main = mainWindowOf(app.env);
  });
  afterAll(async () => {
    await app?.close();
  });

  // Opens a dialog through `open`, dismisses it with Escape, and answers what the bridge replied.
  async function dismissed(open: () => Promise<Envelope>): Promise<Envelope> {
    const reply = open();
    await app.browser.waitUntil(async () => activeWindow(app.env) !== main && activeWindow(app.env) !== '', {
      timeout: 15_000,
      timeoutMsg: 'the dialog did not open',
    });
    // Let the chooser settle (it lists the folder after it shows), as a person would.
    await new Promise((done) => setTimeout(done, 700));
    spawnSync('xdotool', ['key', '--clearmodifiers', 'Escape'], { env: app.env });
    return reply;
  }

  it.each([
    ['the folder chooser', () => app.bridge('code_pick_project', { suggested: null }), { ok: null }],
    ['the save dialog', () => app.bridge('plugin:dialog|save', { options: { title: 'Guardar', defaultPath: 'notas.md' } }), { ok: null }],
  ])('shows the page again as soon as %s closes, and logs no GTK fault', async (_name, open, answer) => {
    const logged = app.log().length;
    expect(await dismissed(open)).toEqual(answer);
    const at = geometry(main);
    // Points across the window, away from the caption row.
    const points: [number, number][] = [0.25, 0.5, 0.75].map((f) => [Math.round(at.x + at.width * f), Math.round(at.y + at.height * 0.6)]);
    // Read at once and again a little later: both show the page, never the blank window.
    for (const pause of [150, 600]) {
      await new Promise((done) => setTimeout(done, pause));
      const seen = screenColours(points);
      expect(seen.every((colour) => !near(colour, [255, 255, 255])), JSON.stringify(seen)).toBe(true);
      expect(seen.some((colour) => near(colour, dark)), JSON.stringify(seen)).toBe(true);
    }
    await new Promise((done) => setTimeout(done, 500));
    expect(app.log().slice(logged)).not.toMatch(/Gtk-CRITICAL|Gtk-WARNING|GLib-GObject-CRITICAL/);
  });
});
