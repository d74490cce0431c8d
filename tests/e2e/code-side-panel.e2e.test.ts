// The browser-task panel opened beside a code session in the real app: the session's thread and
// its composer keep a usable width, with every control inside the thread's column, at the default
// window size and at a smaller one; beside the review panel, the one opened last folds the other
// where both do not fit, and each panel closes by its close button, Escape and its toggle, down to
// the window's smallest size.
import { mkdtempSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startWithProject } from './code-project';
import { fillField, type AppSession } from './harness';

const shown = '.vb-code-workspace-slot:not([hidden])';
// The narrowest the thread's column and its log may become beside a panel.
const columnMinWidth = 348;
const logMinWidth = 300;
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
  log: Box;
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
        log: box(document.querySelector(`${root} .vb-code-thread`)),
        panel: box(document.querySelector(`${root} .vb-code-side-panel`)),
        send: box(document.querySelector(`${root} .vb-code-send`)),
        composerParts: [document.querySelector(`${root} .vb-code-composer`), ...document.querySelectorAll(`${root} .vb-code-composer-row > *`)].map(box),
        threadOverflow: scroll ? scroll.scrollWidth - scroll.clientWidth : NaN,
      };
    }, shown) as Promise<Layout>;

  beforeAll(async () => {
    project = realpathSync(mkdtempSync(join(tmpdir(), 'vebo-e2e-side-panel-')));
    writeFileSync(join(project, 'README.md'), 'olá mundo\n');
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
      expect(seen.log.width, facts).toBeGreaterThanOrEqual(logMinWidth);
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

  // What a press at the centre of each close control would reach, and where the panels stand.
  const panelsSeen = () =>
    app.browser.execute((root: string) => {
      const box = (element: Element | null) => {
        if (!element || (element as HTMLElement).offsetParent === null) return null;
        const r = element.getBoundingClientRect();
        return { left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width };
      };
      const reached = (selector: string) => {
        const control = document.querySelector(selector);
        const r = control?.getBoundingClientRect();
        return !!r && !!control?.contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2));
      };
      return {
        viewport: { width: window.innerWidth, height: window.innerHeight },
        column: box(document.querySelector(`${root} .vb-code-column`)),
        log: box(document.querySelector(`${root} .vb-code-thread`)),
        review: box(document.querySelector(`${root} .vb-code-review`)),
        work: box(document.querySelector(`${root} .vb-code-side-panel`)),
        workClose: box(document.querySelector(`${root} [aria-label="Fechar VeboWork"]`)),
        workCloseReached: reached(`${root} [aria-label="Fechar VeboWork"]`),
        reviewCloseReached: reached(`${root} [aria-label="Fechar revisão"]`),
        // The review's toggle, in the window's toolbar.
        reviewToggleReached: reached('.vb-code-review-toggle'),
      };
    }, shown);
  const workShown = `document.querySelector('${shown} .vb-code-side-panel')?.offsetParent`;
  const reviewShown = `document.querySelector('${shown} .vb-code-review')?.offsetParent`;
  const pressEntry = async () => (await app.browser.$('button[title="VeboWork num browser deste computador"]')).click();

  it('folds the review panel behind VeboWork where both do not fit, and closes each by ✕, Escape and its toggle', async () => {
    await app.browser.setWindowSize(1100, 760);
    await until('window.innerWidth === 1100', 'the window did not grow back');
    await (await app.browser.$(`${shown} [aria-label="Fechar VeboWork"]`)).click();
    await until(`!${workShown}`, 'the panel did not close');

    // A change approved in the review panel, which stays open with it.
    const input = await app.browser.$(`${shown} .vb-code-composer-input`);
    await input.setValue('muda a saudação do README');
    await app.browser.keys('Enter');
    const summary = `document.querySelector('${shown} .vb-code-approval-summary')?.textContent`;
    for (const [step, answer] of [
      ['Editar README.md', 'Aprovar'],
      ['echo feito > registo.txt', 'Recusar'],
      ['rm -f registo.txt', 'Recusar'],
    ]) {
      await until(`${summary} === ${JSON.stringify(step)}`, `"${step}" was not asked`);
      await click(`${shown} .vb-code-approval .vb-code-button`, answer);
    }
    await until(`!document.querySelector('${shown} .vb-code-approval') && document.querySelector('${shown} .vb-code-review .vb-code-diff')`, 'the review lacks the change');

    for (const [width, height] of [
      [1100, 760],
      [900, 700],
      [720, 480],
    ]) {
      const size = `${width} × ${height}`;
      await app.browser.setWindowSize(width, height);
      await until(`window.innerWidth === ${width} && window.innerHeight === ${height}`, `the window did not become ${size}`);
      await until(`${reviewShown} && !${workShown}`, `the review panel is not alone at ${size}`);

      // The sidebar entry brings VeboWork to the front; the review folds behind it.
      await pressEntry();
      await until(`${workShown}`, `VeboWork did not open at ${size}`);
      const seen = await panelsSeen();
      const facts = `${size}: ${JSON.stringify(seen)}`;
      expect(seen.review, facts).toBeNull();
      expect(seen.column!.width, facts).toBeGreaterThanOrEqual(columnMinWidth);
      expect(seen.log!.width, facts).toBeGreaterThanOrEqual(logMinWidth);
      expect(seen.workClose!.right, facts).toBeLessThanOrEqual(seen.viewport.width);
      expect(seen.workClose!.left, facts).toBeGreaterThanOrEqual(seen.column!.left);
      expect(seen.workCloseReached, facts).toBe(true);

      // Escape from inside the panel closes it, and the review comes back, its close in reach.
      await (await app.browser.$(`${shown} [aria-label="Mensagem para o VeboWork"]`)).click();
      await app.browser.keys('Escape');
      await until(`!${workShown} && ${reviewShown}`, `Escape did not close VeboWork at ${size}`);
      const back = await panelsSeen();
      expect([back.reviewCloseReached, back.reviewToggleReached], `${size}: ${JSON.stringify(back)}`).toEqual([true, true]);
      const toggle = await app.browser.$('.vb-code-review-toggle');
      await toggle.click();
      await until(`!${reviewShown}`, `the toggle did not close the review at ${size}`);
      await toggle.click();
      await until(`${reviewShown}`, `the toggle did not open the review at ${size}`);

      // The entry toggles the panel; its close button closes it.
      await pressEntry();
      await until(`${workShown}`, `the entry did not open VeboWork again at ${size}`);
      await pressEntry();
      await until(`!${workShown}`, `the entry did not close VeboWork at ${size}`);
      await pressEntry();
      await until(`${workShown}`, `VeboWork did not open a third time at ${size}`);
      await (await app.browser.$(`${shown} [aria-label="Fechar VeboWork"]`)).click();
      await until(`!${workShown} && ${reviewShown}`, `✕ did not close VeboWork at ${size}`);
    }
  }, 200_000);
});
