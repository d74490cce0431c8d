// The live view of a task's cloud browser, in Debian's Chromium: 1280 × 800 JPEG frames at 10 per
// second for 30 s (the frames shown should keep pace with the frames received, with no main-thread
// task over 16 ms), then the input queue under 1,000 mouse moves a second (one batch in flight at
// a time, the moves merged: the requests a second stay within what the 50 ms move interval and
// the service's answers allow). Run: npm run bench:work-live
import { traceMainThread, withBenchPage } from './bench-page.ts';
import { measure, targetMs } from './main-thread.ts';

const rounds = Number(process.env.VEBO_BENCH_ROUNDS ?? 3);
const seconds = Number(process.env.VEBO_BENCH_SECONDS ?? 30);

await withBenchPage('work-live-page.tsx', '.vb-live', async (browser, page) => {
  const feed = async (count: number) => {
    await page.evaluate((n) => window.startFrames(n, 10), count);
    await page.waitForFunction((n) => window.frameCounts().received >= n, count, { timeout: (count / 10 + 30) * 1000, polling: 250 });
    // The last frame's decoding may still be under way.
    await page.waitForTimeout(300);
    return page.evaluate(() => window.frameCounts());
  };
  await feed(20); // warm-up: first layout and the first decodes
  for (let round = 1; round <= rounds; round++) {
    let counts = { received: 0, shown: 0 };
    const onMain = await traceMainThread(browser, page, async () => {
      counts = await feed(seconds * 10);
    });
    const figures = measure(onMain);
    // On a busy machine a task's wall time includes the time its thread waited for a core.
    const longestCpuMs = onMain.filter((e) => e.name === 'RunTask').reduce((most, e) => Math.max(most, (e as { tdur?: number }).tdur ?? 0), 0) / 1000;
    console.log(
      `round ${round}: ${counts.received} frames received, ${counts.shown} shown (${((counts.shown / counts.received) * 100).toFixed(1)} %); ` +
        `longest main-thread task ${figures.longestMs.toFixed(1)} ms (target ≤ ${targetMs}; ${longestCpuMs.toFixed(1)} ms on the CPU), ` +
        `${figures.over} of ${figures.tasks} tasks over it, ` +
        `scripting ${figures.scriptingMs.toFixed(0)} ms`,
    );
  }
  for (let round = 1; round <= rounds; round++) {
    const view = await page.evaluate(() => window.pointerBurst(5_000));
    const sender = await page.evaluate(() => window.senderBurst(5_000));
    const line = (what: string, r: typeof view) =>
      `${what}: ${(r.requests / 5).toFixed(1)} requests/s, ${r.events} events (${r.moves} moves) for 5,000 moves, at most ${r.mostInFlight} in flight`;
    console.log(`round ${round}: ${line('mouse over the view', view)}; ${line('straight to the sender', sender)}`);
  }
});
