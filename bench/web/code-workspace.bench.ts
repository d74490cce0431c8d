// Opening a saved coding session of 2,000 thread items in the code workspace, and autosaving a
// session of 2,000,000 characters, in Debian's Chromium. Each beside its floor in the same run: the
// workspace opened on an empty session, and one bare localStorage write of as many characters.
// A save's figures are the main thread's busy time from its start until the record is stored, and
// the longest task within it (a long save is spread over several tasks).
// Then a session stepping as an agent request does (code-steps-page.tsx): the time per step over
// 720 steps, first 60 beside last 60, and the page's memory per step after a collection, without
// and with a 20 MB edit in the session.
// Run: npm run bench:code-workspace   (VEBO_BENCH_DETAIL=1 names what the longest task did)
import type { CDPSession, Page } from 'playwright-core';
import { traceMainThread, withBenchPage, type TraceEvent } from './bench-page.ts';

const openTargetMs = 50;
const saveTargetMs = 16;
const runs = 5;

const settle = (page: Page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
const runTasks = (events: TraceEvent[]) => events.filter((e) => e.name === 'RunTask');
const longestTask = (events: TraceEvent[]) => runTasks(events).reduce((most, e) => Math.max(most, (e.dur ?? 0) / 1000), 0);
const busyTime = (events: TraceEvent[]) => runTasks(events).reduce((sum, e) => sum + (e.dur ?? 0) / 1000, 0);

function detail(events: TraceEvent[]): void {
  const top = runTasks(events).sort((a, b) => (b.dur ?? 0) - (a.dur ?? 0))[0];
  const sums = new Map<string, number>();
  for (const e of events) if (e.ts >= top.ts && e.ts <= top.ts + (top.dur ?? 0)) sums.set(e.name, (sums.get(e.name) ?? 0) + (e.dur ?? 0) / 1000);
  console.log([...sums].sort((a, b) => b[1] - a[1]).slice(0, 8).map(([n, d]) => `${n} ${d.toFixed(1)}`).join(' | '));
}

await withBenchPage('code-workspace-page.tsx', '.bench-ready', async (browser, page) => {
  const longest: number[] = [];
  const empty: number[] = [];
  for (let run = 0; run < runs; run++) {
    await page.reload();
    await page.waitForSelector('.bench-ready');
    const floor = await traceMainThread(browser, page, async () => {
      await page.evaluate(() => window.openSession('vazia'));
      await page.waitForSelector('.vb-code-home');
      await settle(page);
    });
    empty.push(longestTask(floor));

    await page.reload();
    await page.waitForSelector('.bench-ready');
    await page.evaluate(() => window.seedSession());
    const events = await traceMainThread(browser, page, async () => {
      await page.evaluate(() => window.openSession());
      await page.waitForFunction(() => document.querySelectorAll('.vb-code-user').length >= 480, undefined, { timeout: 60_000 });
      await settle(page);
    });
    longest.push(longestTask(events));
    if (process.env.VEBO_BENCH_DETAIL) detail(events);
  }
  const kinds = ['first', 'next', 'bare'] as const;
  const saves = { busy: { first: [], next: [], bare: [] }, longest: { first: [], next: [], bare: [] } } as Record<'busy' | 'longest', Record<(typeof kinds)[number], number[]>>;
  let length = 0;
  for (let run = 0; run < runs; run++) {
    length = await page.evaluate(() => window.prepareSaves());
    for (const kind of kinds) {
      const events = await traceMainThread(browser, page, () => page.evaluate((k) => window.save(k), kind));
      saves.busy[kind].push(busyTime(events));
      saves.longest[kind].push(longestTask(events));
    }
    // The engine tells the page of each local-storage change, with the 2 MB value, a while later:
    // that must not land inside the next run's traced saves.
    await page.evaluate(() => window.dropBare());
    await page.waitForTimeout(1000);
    const figures = (kind: (typeof kinds)[number]) => `${saves.busy[kind][run].toFixed(1)} ms (longest task ${saves.longest[kind][run].toFixed(1)})`;
    console.log(`  run ${run + 1}: first save ${figures('first')}, after one item ${figures('next')}, bare setItem ${figures('bare')}`);
  }
  // A session an earlier version left in local storage, opened: moved into IndexedDB and read back.
  const moves = { busy: [] as number[], longest: [] as number[] };
  let moved = 0;
  for (let run = 0; run < runs; run++) {
    moved = await page.evaluate(() => window.prepareMove());
    // The change notice of the item just stored must not land inside the traced move.
    await page.waitForTimeout(1000);
    const events = await traceMainThread(browser, page, () => page.evaluate(() => window.move()));
    moves.busy.push(busyTime(events));
    moves.longest.push(longestTask(events));
    console.log(`  run ${run + 1}: moving a local-storage record ${moves.busy[run].toFixed(1)} ms (longest task ${moves.longest[run].toFixed(1)})`);
    await page.waitForTimeout(1000);
  }
  const range = (values: number[]) => `${Math.min(...values).toFixed(1)}–${Math.max(...values).toFixed(1)} ms`;
  console.log(`code workspace (Chromium, 1100 × 760), ${runs} runs`);
  console.log(`opening a saved session of 2,000 items: longest main-thread task ${range(longest)} (target ${openTargetMs} ms)`);
  console.log(`  the same workspace on an empty session: ${range(empty)}`);
  console.log(`saving a session of ${length} characters, main-thread time per save (target ${saveTargetMs} ms) and its longest task:`);
  console.log(`  the first save: ${range(saves.busy.first)}, longest task ${range(saves.longest.first)}`);
  console.log(`    (every item new to storage: the app's autosave writes a session as it grows, and one it read back keeps its texts)`);
  console.log(`  a save after one new item: ${range(saves.busy.next)}, longest task ${range(saves.longest.next)}`);
  console.log(`  one bare localStorage.setItem of as many characters: ${range(saves.busy.bare)}`);
  console.log(`opening a session of ${moved} characters that local storage held: moved off the page's thread and read back, main-thread time ${range(moves.busy)}, longest task ${range(moves.longest)}`);
});

const steps = 720;
const stepTarget = 1.3;
const heapAfterCollection = async (cdp: CDPSession) => {
  for (let k = 0; k < 3; k++) await cdp.send('HeapProfiler.collectGarbage');
  return ((await cdp.send('Runtime.getHeapUsage')) as { usedSize: number }).usedSize / 2 ** 20;
};
const mean = (values: number[]) => values.reduce((sum, v) => sum + v, 0) / values.length;

for (const big of [false, true]) {
  await withBenchPage('code-steps-page.tsx', 'body[data-ready]', async (_browser, page) => {
    const cdp = await page.context().newCDPSession(page);
    if (big) await page.evaluate(() => window.bigChange());
    const times = await page.evaluate((n) => window.runSteps(n), steps / 2);
    const middle = await heapAfterCollection(cdp);
    times.push(...(await page.evaluate((n) => window.runSteps(n), steps / 2)));
    const end = await heapAfterCollection(cdp);
    const [first, last] = [mean(times.slice(0, 60)), mean(times.slice(-60))];
    console.log(
      `${steps} steps${big ? ' after a 20 MB edit' : ''}: first 60 ${first.toFixed(1)} ms a step, last 60 ${last.toFixed(1)} ms (×${(last / first).toFixed(2)}, target ≤ ${stepTarget}); ` +
        `memory ${(((end - middle) * 1024) / (steps / 2)).toFixed(1)} KiB a step over the last ${steps / 2} (${middle.toFixed(1)} → ${end.toFixed(1)} MiB)`,
    );
  });
}
