// Typing in the canvas editor holding a 1 MB document, switching the canvas between its preview
// and its code, and between the editor and the preview, in Debian's Chromium: the longest
// main-thread task of each phase, from a performance trace.
// Run: npm run bench:canvas
import type { Browser, Page } from 'playwright-core';
import { traceMainThread, withBenchPage } from './bench-page.ts';
import { measure, targetMs } from './main-thread.ts';

// VEBO_BENCH_DETAIL=n prints what the n longest tasks of each phase spent their time on.
async function traced(browser: Browser, page: Page, run: () => Promise<void>) {
  return measure(await traceMainThread(browser, page, run));
}

const settle = (page: Page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

// Three round trips between two views, each switch drawn before the next.
async function roundTrips(page: Page, there: string, back: string) {
  for (let i = 0; i < 3; i++) {
    await page.click(there);
    await settle(page);
    await page.click(back);
    await settle(page);
  }
}

await withBenchPage('canvas-page.tsx', '.vb-canvas-previa-quadro', async (browser, page) => {
  const runs = Number(process.env.VEBO_BENCH_RUNS ?? 3);
  type Figures = ReturnType<typeof measure>;
  const results: { switching: Figures; typing: Figures; editing: Figures }[] = [];
  for (let run = 0; run < runs; run++) {
    const switching = await traced(browser, page, () =>
      roundTrips(page, 'button:text-is("Código")', 'button:text-is("Pré-visualização")'),
    );
    await page.click('button[aria-label="Editar"]');
    await page.click('.vb-canvas-editor .cm-line');
    const typing = await traced(browser, page, async () => {
      for (let i = 0; i < 40; i++) {
        await page.keyboard.type('x');
        await page.waitForTimeout(16);
      }
      // The pause after the typing, when the editor gives its text to the panel.
      await page.waitForTimeout(300);
    });
    // Leaving the editor for the preview of the typed text, and coming back to it.
    const editing = await traced(browser, page, () =>
      roundTrips(page, 'button[aria-label="Pré-visualizar"]', 'button[aria-label="Editar"]'),
    );
    await page.click('button[aria-label="Pré-visualizar"]');
    // The preview page of a megabyte loads after the switch; the next phase starts once it has.
    await page.waitForTimeout(1500);
    await settle(page);
    results.push({ switching, typing, editing });
  }
  const line = (phase: string, figures: Figures[]) =>
    `${phase.padEnd(34)} longest main-thread task ${figures.map((f) => f.longestMs.toFixed(1)).join(' / ')} ms` +
    ` (thread time ${figures.map((f) => f.longestCpuMs.toFixed(1)).join(' / ')} ms)` +
    `  ${Math.max(...figures.map((f) => f.longestMs)) <= targetMs ? 'within' : 'OVER'} the ${targetMs} ms target`;
  console.log(`canvas holding a 1 MB HTML document (Chromium, 1100 × 760), ${runs} runs`);
  console.log(line('typing (40 keystrokes)', results.map((r) => r.typing)));
  console.log(line('preview ↔ code (3 round trips)', results.map((r) => r.switching)));
  console.log(line('editor ↔ preview (3 round trips)', results.map((r) => r.editing)));
});
