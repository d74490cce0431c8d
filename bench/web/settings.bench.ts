// Opening the settings dialog at its connectors section (1,000 catalogue services) and typing in
// its search, in Debian's Chromium: the longest main-thread task of each phase, from a trace.
// Run: npm run bench:settings
import { traceMainThread, withBenchPage } from './bench-page.ts';
import { measure } from './main-thread.ts';

const openingTargetMs = 50;
const keystrokeTargetMs = 16;
const runs = Number(process.env.VEBO_BENCH_RUNS) || 5;

// VEBO_BENCH_DETAIL=n prints what the n longest tasks spent their time on.
type Figures = ReturnType<typeof measure>;
const opening: Figures[] = [];
const typing: Figures[] = [];
for (let run = 0; run < runs; run++) {
  await withBenchPage('settings-page.tsx', '.bench-ready', async (browser, page) => {
    opening.push(
      measure(
        await traceMainThread(browser, page, async () => {
          await page.evaluate(() => window.openSettings());
          // Every card of the first page: 40 featured services and 60 others.
          await page.waitForFunction(() => document.querySelectorAll('.vb-lig-cartao').length === 100);
          await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
        }),
      ),
    );
    // Focused once: looking the field up at every key would add the harness's own work to the page.
    await page.focus('.vb-preferences-search input');
    typing.push(
      measure(
        await traceMainThread(browser, page, async () => {
          for (const key of 'seguranca tema conta') {
            await page.keyboard.press(key === ' ' ? 'Space' : key);
            await page.waitForTimeout(30);
          }
        }),
      ),
    );
  });
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const summary = (figures: Figures[]) => {
  const wall = figures.map((f) => f.longestMs);
  const cpu = figures.map((f) => f.longestCpuMs);
  return `median ${median(wall).toFixed(1)} ms, worst ${Math.max(...wall).toFixed(1)} ms (thread time median ${median(cpu).toFixed(1)} ms, worst ${Math.max(...cpu).toFixed(1)} ms)`;
};
console.log(`settings dialog, 1,000 catalogue services (Chromium, 1100 × 760, ${runs} runs)`);
console.log(`opening    longest main-thread task: ${summary(opening)}  (target ${openingTargetMs} ms)`);
console.log(`keystrokes longest main-thread task: ${summary(typing)}  (target ${keystrokeTargetMs} ms)`);
