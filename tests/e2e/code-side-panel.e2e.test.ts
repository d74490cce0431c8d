// The browser-task panel opened beside a code session in the real app: the session's thread and
// its composer keep a usable width, with every control inside the thread's column, at the default
// window size and at a smaller one.
import { mkdtempSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startWithProject } from './code-project';
import { fillField, type AppSession } from './harness';

const shown = '.vb-code-workspace-slot:not([hidden])';
// The narrowest the thread's column may become beside a panel.
const columnMinWidth = 340;
const sendSize = 30;

interface Box {
  left: number;
  right: number;
  width: number;
  height: number;
}

interface Layout {
  viewport: number;
  column: Box;
  panel: Box;
  send: Box;
  // The composer and everything in its row of controls, and the thread's widest line.
  composerParts: Box[];
  threadOverflow: number;
}

describe('the browser-task panel in the code workspace', () => {
  let app: AppSession;
  let project: string;

  const until = (check: string, timeoutMsg: string, timeout = 30_000) =>
    app.browser.waitUntil(async () => (await app.browser.execute(`return !!(${check})`)) === true, { timeout, timeoutMsg, interval: 100 });
  const click = async (selector: string, text = '') => {
    await until(`[...document.querySelectorAll(${JSON.stringify(selector)})].some((e) => e.textContent.includes(${JSON.stringify(text)}))`, `nothing to click: ${selector} ${text}`);
    await app.browser.execute(
      (s: string, t: string) => [...document.querySelectorAll<HTMLElement>(s)].find((e) => e.textContent?.includes(t))?.click(),
      selector,
      text,
    );
  };

  const layout = () =>
    app.browser.execute((root: string) => {
      const box = (element: Element | null): Box => {
        const r = element?.getBoundingClientRect() ?? { left: NaN, right: NaN, width: NaN, height: NaN };
        return { left: r.left, right: r.right, width: r.width, height: r.height };
      };
      const scroll = document.querySelector(`${root} .vb-code-scroll`);
      return {
        viewport: window.innerWidth,
        column: box(document.querySelector(`${root} .vb-code-column`)),
        panel: box(document.querySelector(`${root} .vb-code-side-panel`)),
        send: box(document.querySelector(`${root} .vb-code-send`)),
        composerParts: [document.querySelector(`${root} .vb-code-composer`), ...document.querySelectorAll(`${root} .vb-code-composer-row > *`)].map(box),
        threadOverflow: scroll ? scroll.scrollWidth - scroll.clientWidth : NaN,
      };
    }, shown) as Promise<Layout>;

  beforeAll(async () => {
    project = realpathSync(mkdtempSync(join(tmpdir(), 'vebo-e2e-side-panel-')));
    writeFileSync(join(project, 'README.md'), 'olá\n');
    app = await startWithProject(project, { email: 'painel@vebochat.test', name: 'Rui Painel' });
  }, 120_000);

  afterAll(async () => {
    await app?.close();
    if (project) rmSync(project, { recursive: true, force: true });
  });

  it('keeps the thread and its composer at their minimum widths or more, beside the panel, at 1100 × 760 and 900 × 700', async () => {
    expect(await app.browser.execute(() => [window.innerWidth, window.innerHeight])).toEqual([1100, 760]);
    await click('button[aria-label="Code"]');
    await click(`${shown} .vb-code-project-button`, 'loja');
    await until(`document.querySelector('${shown} .vb-code-folder-button')?.textContent.includes('${project.split('/').at(-1)}')`, 'the session did not open');
    await fillField(app.browser, `${shown} .vb-code-composer-input`, `explica este projeto ${'e-o-caminho-inteiro-'.repeat(8)}fim`);
    await app.browser.keys('Enter');
    await until(`document.querySelector('${shown} .vb-code-scroll')?.textContent.includes('Sou o Vebo Code de testes')`, 'the task got no answer');
    await click('button[title="VeboWork num browser deste computador"]');
    await until(`document.querySelector('${shown} .vb-code-side-panel [aria-label="Mensagem para o VeboWork"]')`, 'the panel did not open');

    for (const [width, height] of [
      [1100, 760],
      [900, 700],
    ]) {
      if (width !== 1100) await app.browser.setWindowSize(width, height);
      await until(`window.innerWidth === ${width}`, `the window did not become ${width} wide`);
      const seen = await layout();
      const facts = JSON.stringify(seen);
      expect(seen.column.width, facts).toBeGreaterThanOrEqual(columnMinWidth);
      expect([seen.send.width, seen.send.height], facts).toEqual([sendSize, sendSize]);
      for (const part of seen.composerParts) {
        expect(part.left, facts).toBeGreaterThanOrEqual(seen.column.left);
        expect(part.right, facts).toBeLessThanOrEqual(seen.column.right);
      }
      expect(seen.threadOverflow, facts).toBeLessThanOrEqual(0);
      // The panel stands beside the column, inside the window.
      expect(seen.panel.left, facts).toBeGreaterThanOrEqual(seen.column.right - 1);
      expect(seen.panel.right, facts).toBeLessThanOrEqual(seen.viewport);
      expect(seen.panel.width, facts).toBeGreaterThan(0);
    }
  }, 120_000);
});
