// Session events streaming into one cloud task view, in Debian's Chromium: the time to take in
// 10,000 and 20,000 events as fast as the view accepts them (merging and rendering should grow
// linearly: 20,000 within 2.2 × the time of 10,000), and the longest main-thread task while events
// arrive at 50 per second (target: none over 16 ms); then 100,000 finished page reads, each on a
// site of its own, as fast as they come: the time until the last shows and the longest lateness of
// a 50 ms timer meanwhile (target: no pause over 2 s). Run: npm run bench:work-cloud
import { withBenchPage, traceMainThread } from './bench-page.ts';
import { measure, targetMs } from './main-thread.ts';

const rounds = 3;

await withBenchPage('task-stream-page.tsx', '.vb-work-task .vb-work-head', async (browser, page) => {
  const run = async (count: number, perSecond: number, sites = false) => {
    const started = Date.now();
    await page.evaluate(([n, rate, own]) => window.startStream(n, rate, own), [count, perSecond, sites] as const);
    await page.waitForFunction(() => window.streamEnded(), undefined, { timeout: 300_000, polling: 50 });
    return Date.now() - started;
  };
  await run(2_000, 0); // warm-up: first layout and lazy pieces
  const ratios: number[] = [];
  for (let round = 1; round <= rounds; round++) {
    const ten = await run(10_000, 0);
    const twenty = await run(20_000, 0);
    ratios.push(twenty / ten);
    console.log(`round ${round}: 10,000 events ${ten} ms, 20,000 events ${twenty} ms, ratio ${(twenty / ten).toFixed(2)} (target ≤ 2.2)`);
  }
  console.log(`ratio over ${rounds} rounds: ${ratios.map((r) => r.toFixed(2)).join(', ')}`);
  const onMain = await traceMainThread(browser, page, async () => {
    await run(500, 50);
  });
  const figures = measure(onMain);
  console.log(
    `500 events at 50 per second: longest main-thread task ${figures.longestMs.toFixed(1)} ms (target ≤ ${targetMs}), ` +
      `${figures.over} of ${figures.tasks} tasks over ${targetMs} ms, scripting ${figures.scriptingMs.toFixed(0)} ms`,
  );
  for (let round = 1; round <= rounds; round++) {
    const lastShownMs = await run(100_000, 0, true);
    const pauseMs = await page.evaluate(() => window.longestPause());
    console.log(`100,000 page reads on their own sites, round ${round}: last shown after ${lastShownMs} ms, longest pause ${pauseMs.toFixed(0)} ms (target ≤ 2000)`);
  }
});
