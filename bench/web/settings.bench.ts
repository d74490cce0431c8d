// Opening the settings dialog at its connectors section (1,000 catalogue services) and typing in
// its search, in Debian's Chromium: the longest main-thread task of each phase, from a trace.
// Run: npm run bench:settings
import { traceMainThread, withBenchPage, type TraceEvent } from './bench-page.ts';
import { measure } from './main-thread.ts';

const openingTargetMs = 50;
const keystrokeTargetMs = 16;
const runs = Number(process.env.VEBO_BENCH_RUNS) || 5;

// VEBO_BENCH_DETAIL=n prints what the n longest tasks spent their time on.
const longestMs = (events: TraceEvent[]): number => measure(events).longestMs;

const opening: number[] = [];
const typing: number[] = [];
for (let run = 0; run < runs; run++) {
  await withBenchPage('settings-page.tsx', '.bench-ready', async (browser, page) => {
    opening.push(
      longestMs(
        await traceMainThread(browser, page, async () => {
          await page.evaluate(() => window.openSettings());
          await page.waitForSelector('.vb-lig-cartao');
          await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
        }),
      ),
    );
    const search = page.locator('.vb-preferences-search input');
    typing.push(
      longestMs(
        await traceMainThread(browser, page, async () => {
          for (const key of 'seguranca tema conta') {
            await search.press(key === ' ' ? 'Space' : key);
            await page.waitForTimeout(30);
          }
        }),
      ),
    );
  });
}

const summary = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  return `median ${sorted[Math.floor(sorted.length / 2)].toFixed(1)} ms, worst ${sorted.at(-1)!.toFixed(1)} ms`;
};
console.log(`settings dialog, 1,000 catalogue services (Chromium, 1100 × 760, ${runs} runs)`);
console.log(`opening    longest main-thread task: ${summary(opening)}  (target ${openingTargetMs} ms)`);
console.log(`keystrokes longest main-thread task: ${summary(typing)}  (target ${keystrokeTargetMs} ms)`);
