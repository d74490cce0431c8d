// Opening a conversation of 500 messages in the chat screen, then scrolling it, in Debian's
// Chromium: the longest main-thread task of each phase, from a performance trace.
// Run: npm run bench:chat-screen
import { mkdtempSync, renameSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import tailwindcss from '@tailwindcss/vite';
import react from '@vitejs/plugin-react';
import { build } from 'vite';
import type { Browser, Page } from 'playwright-core';
import { launchChromium, serveBundle } from '../../tests/playwright/browser.ts';
import { readBuildSettings } from '../../web/build/settings.ts';

const targetMs = 50;
const here = fileURLToPath(new URL('.', import.meta.url));

interface TraceEvent {
  name: string;
  ph: string;
  pid: number;
  tid: number;
  dur?: number;
  args?: { name?: string };
}

async function buildPage(outDir: string): Promise<void> {
  await build({
    configFile: false,
    root: here,
    logLevel: 'error',
    plugins: [react(), tailwindcss()],
    define: { __VEBO_SERVICE_ORIGIN__: JSON.stringify(readBuildSettings().serviceOrigin) },
    build: { outDir, emptyOutDir: true, rollupOptions: { input: join(here, 'chat-screen-page.html') } },
  });
  renameSync(join(outDir, 'chat-screen-page.html'), join(outDir, 'index.html'));
}

// Longest task on the renderer's main thread, in milliseconds.
function longestTask(trace: Buffer): { longestMs: number; tasks: number } {
  const events = (JSON.parse(trace.toString()) as { traceEvents: TraceEvent[] }).traceEvents;
  const main = events.find((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
  const tasks = events.filter((e) => e.name === 'RunTask' && e.ph === 'X' && main && e.pid === main.pid && e.tid === main.tid);
  const longest = tasks.reduce((most, e) => Math.max(most, e.dur ?? 0), 0);
  if (process.env.VEBO_BENCH_DETAIL) {
    const top = tasks.sort((a, b) => (b.dur ?? 0) - (a.dur ?? 0))[Number(process.env.VEBO_BENCH_DETAIL) || 0] as TraceEvent & { ts: number };
    const inside = events.filter((e) => e.ph === 'X' && e.pid === top.pid && e.tid === top.tid && (e as TraceEvent & { ts: number }).ts >= top.ts && (e as TraceEvent & { ts: number }).ts <= top.ts + (top.dur ?? 0));
    const sums = new Map<string, number>();
    for (const e of inside) sums.set(e.name, (sums.get(e.name) ?? 0) + (e.dur ?? 0) / 1000);
    const first = Math.min(...tasks.map((t) => (t as TraceEvent & { ts: number }).ts));
    console.log('top tasks (ms at +ms)', tasks.slice(0, 8).map((t) => `${((t.dur ?? 0) / 1000).toFixed(0)}@${(((t as TraceEvent & { ts: number }).ts - first) / 1000).toFixed(0)}`).join(' '));
    console.log([...sums].sort((a, b) => b[1] - a[1]).slice(0, 8).map(([n, d]) => `${n} ${d.toFixed(1)}`).join(' | '));
  }
  return { longestMs: longest / 1000, tasks: tasks.length };
}

async function traced(browser: Browser, page: Page, run: () => Promise<void>) {
  await browser.startTracing(page, { categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline'] });
  await run();
  return longestTask(await browser.stopTracing());
}

async function main(): Promise<void> {
  const outDir = mkdtempSync(join(tmpdir(), 'vebo-bench-chat-'));
  await buildPage(outDir);
  const server = await serveBundle(outDir);
  const browser = await launchChromium();
  try {
    const page = await browser.newPage({ viewport: { width: 1100, height: 760 } });
    await page.goto(server.url);
    await page.waitForSelector('.vb-composer-input');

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
  } finally {
    await browser.close();
    await server.close();
    rmSync(outDir, { recursive: true, force: true });
  }
}

await main();
