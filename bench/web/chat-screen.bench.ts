// Opening a conversation of 500 messages in the chat screen, then scrolling it, in Debian's
// Chromium: the longest main-thread task of each phase, from a performance trace.
// Run: npm run bench:chat-screen
import type { Browser, Page } from 'playwright-core';
import { traceMainThread, withBenchPage, type TraceEvent } from './bench-page.ts';

const targetMs = 50;

// Longest task on the renderer's main thread, in milliseconds.
function longestTask(events: TraceEvent[]): { longestMs: number; tasks: number } {
  const tasks = events.filter((e) => e.name === 'RunTask');
  const longest = tasks.reduce((most, e) => Math.max(most, e.dur ?? 0), 0);
  if (process.env.VEBO_BENCH_DETAIL) {
    const top = tasks.sort((a, b) => (b.dur ?? 0) - (a.dur ?? 0))[Number(process.env.VEBO_BENCH_DETAIL) || 0];
    const inside = events.filter((e) => e.ts >= top.ts && e.ts <= top.ts + (top.dur ?? 0));
    const sums = new Map<string, number>();
    for (const e of inside) sums.set(e.name, (sums.get(e.name) ?? 0) + (e.dur ?? 0) / 1000);
    const first = Math.min(...tasks.map((t) => t.ts));
    console.log('top tasks (ms at +ms)', tasks.slice(0, 8).map((t) => `${((t.dur ?? 0) / 1000).toFixed(0)}@${((t.ts - first) / 1000).toFixed(0)}`).join(' '));
    console.log([...sums].sort((a, b) => b[1] - a[1]).slice(0, 8).map(([n, d]) => `${n} ${d.toFixed(1)}`).join(' | '));
  }
  return { longestMs: longest / 1000, tasks: tasks.length };
}

async function traced(browser: Browser, page: Page, run: () => Promise<void>) {
  return longestTask(await traceMainThread(browser, page, run));
}

await withBenchPage('chat-screen-page.tsx', '.vb-composer-input', async (browser, page) => {
  const opening = await traced(browser, page, async () => {
    await page.evaluate(() => window.openConversation());
    await page.waitForFunction(() => document.querySelectorAll('[id^="msg-"]').length >= 500);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  });

  await page.mouse.move(600, 400);
  const scrolling = await traced(browser, page, async () => {
    for (let i = 0; i < 80; i++) {
      await page.mouse.wheel(0, -400);
      await page.waitForTimeout(16);
    }
    for (let i = 0; i < 40; i++) {
      await page.mouse.wheel(0, 800);
      await page.waitForTimeout(16);
    }
  });

  const line = (phase: string, r: { longestMs: number; tasks: number }) =>
    `${phase.padEnd(10)} longest main-thread task ${r.longestMs.toFixed(1).padStart(7)} ms over ${r.tasks} tasks` +
    `  ${r.longestMs <= targetMs ? 'within' : 'OVER'} the ${targetMs} ms target`;
  console.log('chat screen, conversation of 500 messages (Chromium, 1100 × 760)');
  console.log(line('opening', opening));
  console.log(line('scrolling', scrolling));
});
