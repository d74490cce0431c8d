// Streaming a reply of 4,000 pieces at 200 events per second into the message list, in Debian's
// Chromium: the longest main-thread task and the total scripting time, from a performance trace.
// Target: no task over 16 ms. Run: npm run bench:chat
import { traceMainThread, withBenchPage } from './bench-page.ts';
import { measure, targetMs } from './main-thread.ts';

await withBenchPage('chat-stream-page.tsx', '.vb-thread', async (browser, page) => {
  console.log('streaming a reply of 4,000 pieces at 200 events per second into the list (Chromium, 1100 × 760)');
  // The first reply on a fresh page also loads KaTeX and the highlighter and lays the page out
  // for the first time; the second shows the cost of streaming alone.
  for (const [variant, phase] of [
    [1, 'first reply'],
    [2, 'next reply'],
  ] as const) {
    let wallMs = 0;
    const events = await traceMainThread(browser, page, async () => {
      const started = Date.now();
      await page.evaluate((n) => window.startStream(n), variant);
      await page.waitForFunction(() => window.streamEnded(), undefined, { timeout: 120_000, polling: 250 });
      wallMs = Date.now() - started;
    });
    const result = measure(events);
    console.log(
      `  ${phase.padEnd(12)} ${(wallMs / 1000).toFixed(1)} s; scripting ${result.scriptingMs.toFixed(0)} ms; ` +
        `longest main-thread task ${result.longestMs.toFixed(1)} ms of ${result.tasks} ` +
        `(${result.longestMs <= targetMs ? 'within' : 'OVER'} the ${targetMs} ms target; ${result.over} over it)`,
    );
  }
});
