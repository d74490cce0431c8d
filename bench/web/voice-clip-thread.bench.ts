// Making the dictation clip of a minute of 48 kHz capture, in Debian's Chromium: what the page's
// main thread spends on it when the clip worker makes it (the hand-over and the receipt), beside
// the clip made on the page's thread and the npm wavefile package, in the same runs. Targets:
// under one frame (16 ms) on the main thread, and at least as fast as wavefile in all.
// Run: npm run bench:voice
import { traceMainThread, withBenchPage, type TraceEvent } from './bench-page.ts';
import type { ClipWay } from './voice-clip-page.ts';

const targetMs = 16;
const runs = 5;
const wavefileRuns = 2;
const expectedBytes = 44 + 2 * 16_000 * 60;

const runTasks = (events: TraceEvent[]) => events.filter((e) => e.name === 'RunTask');
const longest = (events: TraceEvent[]) => runTasks(events).reduce((most, e) => Math.max(most, (e.dur ?? 0) / 1000), 0);
const longestThread = (events: TraceEvent[]) => runTasks(events).reduce((most, e) => Math.max(most, (e.tdur ?? 0) / 1000), 0);
const busy = (events: TraceEvent[]) => runTasks(events).reduce((sum, e) => sum + (e.dur ?? 0) / 1000, 0);
const range = (values: number[]) => `${Math.min(...values).toFixed(1)}–${Math.max(...values).toFixed(1)} ms`;

// What the longest task did, by event name.
function detail(events: TraceEvent[]): void {
  const top = runTasks(events).sort((a, b) => (b.dur ?? 0) - (a.dur ?? 0))[0];
  const sums = new Map<string, number>();
  for (const e of events) if (e !== top && e.ts >= top.ts && e.ts <= top.ts + (top.dur ?? 0)) sums.set(e.name, (sums.get(e.name) ?? 0) + (e.dur ?? 0) / 1000);
  console.log(`  ${((top.dur ?? 0) / 1000).toFixed(1)} ms: ${[...sums].sort((a, b) => b[1] - a[1]).slice(0, 8).map(([n, d]) => `${n} ${d.toFixed(1)}`).join(' | ')}`);
}

await withBenchPage('voice-clip-page.ts', '.bench-ready', async (browser, page) => {
  const figures = new Map<ClipWay, { longest: number[]; thread: number[]; busy: number[]; whole: number[] }>();
  const measure = async (way: ClipWay) => {
    await page.evaluate(() => window.prepare());
    let whole = 0;
    const events = await traceMainThread(browser, page, async () => {
      const { ms, bytes } = await page.evaluate((w) => window.clip(w), way);
      if (bytes !== expectedBytes) throw new Error(`${way}: a clip of ${bytes} bytes`);
      whole = ms;
    });
    const kept = figures.get(way) ?? { longest: [], thread: [], busy: [], whole: [] };
    kept.longest.push(longest(events));
    kept.thread.push(longestThread(events));
    kept.busy.push(busy(events));
    if (process.env.VEBO_BENCH_DETAIL && way === 'worker') detail(events);
    kept.whole.push(whole);
    figures.set(way, kept);
  };
  // A first clip of each way warms the page's code and the worker up.
  await measure('worker');
  await measure('in place');
  figures.clear();
  for (let run = 0; run < runs; run++) {
    await measure('worker');
    await measure('in place');
    if (run < wavefileRuns) await measure('wavefile');
  }
  console.log(`a minute of 48 kHz capture to the 16 kHz WAV clip (Chromium), ${runs} runs (wavefile ${wavefileRuns})`);
  for (const [way, { longest: tasks, thread, busy: spent, whole }] of figures) {
    const mean = whole.reduce((sum, ms) => sum + ms, 0) / whole.length;
    console.log(
      `  ${way.padEnd(8)}: in all ${range(whole)} (mean ${mean.toFixed(1)} ms); main thread ${range(spent)}, ` +
        `longest task ${range(tasks)} (target ${targetMs} ms), its thread time ${range(thread)}`,
    );
  }
});
