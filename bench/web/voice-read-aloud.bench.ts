// The wait from pressing "Ouvir" to the first audio starting, in Debian's Chromium, with a voice
// service that answers at once: the program's own share is the whole wait less the service's
// time and the audio decoder's. Target: 50 ms. Run: npm run bench:voice
import type { Browser, Page } from 'playwright-core';
import { traceMainThread, withBenchPage } from './bench-page.ts';

const targetMs = 50;
const runs = 5;
const sizes = [5_000, 20_000, 100_000];

// One press of "Ouvir" on a reply of `bytes` and `variant`, traced until the first audio starts.
async function press(browser: Browser, page: Page, bytes: number, variant: number) {
  await page.evaluate(([size, n]) => window.showReply(size, n), [bytes, variant] as const);
  await page.waitForSelector('.vb-ouvir');
  // The reply has been on screen for a while when someone presses its button.
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  await page.waitForTimeout(200);
  const events = await traceMainThread(browser, page, async () => {
    await page.click('.vb-ouvir');
    await page.waitForFunction(() => window.marks() !== null);
  });
  const marks = (await page.evaluate(() => window.marks()))!;
  await page.evaluate(() => window.stopReading());
  const total = marks.playing - marks.pressed;
  const longest = events.filter((e) => e.name === 'RunTask').reduce((most, e) => Math.max(most, (e.dur ?? 0) / 1000), 0);
  return { total, own: total - marks.service - marks.decoder, longest };
}

await withBenchPage('voice-read-aloud-page.tsx', '.bench-ready', async (browser, page) => {
  console.log(`"Ouvir" to the first audio (Chromium, a service that answers at once), ${runs} runs each`);
  // The page's first audio context opens the sound output, which headless Chromium takes its
  // time over: that press is shown apart.
  const cold = await press(browser, page, 5_000, 99);
  console.log(`  the page's first press (opens the audio output): ${cold.total.toFixed(1)} ms in all, our share ${cold.own.toFixed(1)} ms`);
  for (const bytes of sizes) {
    const own: number[] = [];
    const whole: number[] = [];
    const longest: number[] = [];
    for (let run = 0; run < runs; run++) {
      const result = await press(browser, page, bytes, run);
      whole.push(result.total);
      own.push(result.own);
      longest.push(result.longest);
    }
    const range = (values: number[]) => `${Math.min(...values).toFixed(1)}–${Math.max(...values).toFixed(1)} ms`;
    console.log(
      `  a ${bytes / 1000} KB reply: our share ${range(own)} (target ${targetMs} ms) of ${range(whole)} in all; ` +
        `longest main-thread task ${range(longest)}`,
    );
  }
});
