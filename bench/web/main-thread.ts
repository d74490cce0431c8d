// The renderer main thread's figures from a performance trace, shared by the streaming benchmarks.
import type { Browser, Page } from 'playwright-core';
import { traceMainThread, type TraceEvent } from './bench-page.ts';

// The longest main-thread task a frame can afford.
export const targetMs = 16;
const scripting = new Set(['FunctionCall', 'EvaluateScript', 'RunMicrotasks', 'v8.evaluateModule', 'TimerFire', 'FireAnimationFrame']);

// The renderer main thread's longest task (and the longest in thread time, which a busy machine
// inflates less), and its scripting time with nested events counted once.
export function measure(onMain: TraceEvent[]): {
  longestMs: number;
  longestCpuMs: number;
  tasks: number;
  over: number;
  scriptingMs: number;
} {
  const tasks = onMain.filter((e) => e.name === 'RunTask');
  const spans = onMain
    .filter((e) => scripting.has(e.name))
    .map((e) => [e.ts, e.ts + (e.dur ?? 0)] as const)
    .sort((a, b) => a[0] - b[0]);
  let scripting_us = 0;
  let reach = -Infinity;
  for (const [start, end] of spans) {
    if (end <= reach) continue;
    scripting_us += end - Math.max(start, reach);
    reach = end;
  }
  if (process.env.VEBO_BENCH_DETAIL) {
    const first = tasks[0]?.ts ?? 0;
    // In thread time, which a busy machine inflates less than the wall time.
    for (const top of [...tasks].sort((a, b) => (b.tdur ?? 0) - (a.tdur ?? 0)).slice(0, Number(process.env.VEBO_BENCH_DETAIL) || 5)) {
      const inside = onMain.filter((e) => e.ts >= top.ts && e.ts <= top.ts + (top.dur ?? 0) && e !== top);
      const sums = new Map<string, number>();
      for (const e of inside) sums.set(e.name, (sums.get(e.name) ?? 0) + (e.tdur ?? 0) / 1000);
      const parts = [...sums].sort((a, b) => b[1] - a[1]).slice(0, 6).map(([n, d]) => `${n} ${d.toFixed(1)}`);
      // How much of the page the task restyled and laid out: every element and object, or the tail.
      const touched = inside.flatMap((e) =>
        e.name === 'UpdateLayoutTree' && e.args?.elementCount !== undefined
          ? [`style ${e.args.elementCount}`]
          : e.name === 'Layout' && e.args?.beginData?.totalObjects !== undefined
            ? [`layout ${e.args.beginData.dirtyObjects}/${e.args.beginData.totalObjects}`]
            : [],
      );
      console.log(
        `  ${((top.dur ?? 0) / 1000).toFixed(1)} ms (thread ${((top.tdur ?? 0) / 1000).toFixed(1)}) at ${((top.ts - first) / 1e6).toFixed(2)} s: ${parts.join(' | ')}` +
          (touched.length > 0 ? `; ${touched.join(', ')}` : ''),
      );
    }
  }
  return {
    longestMs: tasks.reduce((most, e) => Math.max(most, e.dur ?? 0), 0) / 1000,
    longestCpuMs: tasks.reduce((most, e) => Math.max(most, e.tdur ?? 0), 0) / 1000,
    tasks: tasks.length,
    over: tasks.filter((e) => (e.dur ?? 0) > targetMs * 1000).length,
    scriptingMs: scripting_us / 1000,
  };
}

// Streams replies into a page of stream-list.tsx, tracing each, and prints their figures. By
// default the first reply on a fresh page, which also lays the page out for the first time (and
// loads what it loads lazily), then a second that shows the cost of streaming alone. `note` adds to
// each line.
export async function streamReplies(
  browser: Browser,
  page: Page,
  note: () => Promise<string> = async () => '',
  phases: (readonly [number, string])[] = [
    [1, 'first reply'],
    [2, 'next reply'],
  ],
): Promise<void> {
  for (const [variant, phase] of phases) {
    let wallMs = 0;
    await page.evaluate(() => window.clearThread());
    await page.waitForTimeout(500);
    const events = await traceMainThread(browser, page, async () => {
      const started = Date.now();
      await page.evaluate((n) => window.startStream(n), variant);
      await page.waitForFunction(() => window.streamEnded(), undefined, { timeout: 120_000, polling: 250 });
      wallMs = Date.now() - started;
    });
    const result = measure(events);
    console.log(
      `  ${phase.padEnd(14)} ${(wallMs / 1000).toFixed(1)} s${await note()}; scripting ${result.scriptingMs.toFixed(0)} ms; ` +
        `longest main-thread task ${result.longestMs.toFixed(1)} ms (thread time ${result.longestCpuMs.toFixed(1)} ms) of ${result.tasks} ` +
        `(${result.longestMs <= targetMs ? 'within' : 'OVER'} the ${targetMs} ms target; ${result.over} over it)`,
    );
  }
}
