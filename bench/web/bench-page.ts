// What the Chromium benchmarks share: building one page of bench/web with Vite, serving it the way
// the app is served, opening it in Debian's Chromium, and tracing the renderer's main thread.
import { mkdtempSync, renameSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import tailwindcss from '@tailwindcss/vite';
import react from '@vitejs/plugin-react';
import { build, type Plugin } from 'vite';
import type { Browser, Page } from 'playwright-core';
import { launchChromium, serveBundle } from '../../tests/playwright/browser.ts';
import { buildDefines, readBuildSettings } from '../../web/build/settings.ts';

const here = fileURLToPath(new URL('.', import.meta.url));
const entryUrl = '/bench-entry.tsx';

export interface TraceEvent {
  name: string;
  ph: string;
  pid: number;
  tid: number;
  ts: number;
  dur?: number;
  // Thread time: what the task ran for, without the time others had the processor.
  tdur?: number;
  args?: {
    name?: string;
    data?: { frames?: { processId: number; isOutermostMainFrame?: boolean }[] };
    // What a layout walked (Layout) and how many elements a style recalculation restyled.
    beginData?: { dirtyObjects?: number; totalObjects?: number };
    elementCount?: number;
  };
}

// bench-page.html loads a stand-in entry; this points it at the page being measured.
function entryPlugin(entry: string): Plugin {
  return {
    name: 'vebo-bench-entry',
    enforce: 'pre',
    resolveId: (id) => (id === entryUrl ? join(here, entry) : null),
  };
}

async function buildPage(entry: string, outDir: string): Promise<void> {
  await build({
    configFile: false,
    root: here,
    logLevel: 'error',
    plugins: [entryPlugin(entry), react(), tailwindcss()],
    define: buildDefines(readBuildSettings()),
    build: { outDir, emptyOutDir: true, rollupOptions: { input: join(here, 'bench-page.html') } },
  });
  renameSync(join(outDir, 'bench-page.html'), join(outDir, 'index.html'));
}

// Builds `entry` (a page module in bench/web) into a fresh folder, opens it at 1100 × 760 and waits
// for `readySelector` before handing the page to `run`; everything is closed and removed after.
export async function withBenchPage(
  entry: string,
  readySelector: string,
  run: (browser: Browser, page: Page) => Promise<void>,
): Promise<void> {
  const outDir = mkdtempSync(join(tmpdir(), 'vebo-bench-page-'));
  await buildPage(entry, outDir);
  const server = await serveBundle(outDir);
  const browser = await launchChromium();
  try {
    const page = await browser.newPage({ viewport: { width: 1100, height: 760 } });
    await page.goto(server.url);
    await page.waitForSelector(readySelector);
    await run(browser, page);
  } finally {
    await browser.close();
    await server.close();
    rmSync(outDir, { recursive: true, force: true });
  }
}

// The complete events ('X') on the renderer's main thread while `run` ran.
export async function traceMainThread(browser: Browser, page: Page, run: () => Promise<void>): Promise<TraceEvent[]> {
  await browser.startTracing(page, { categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline'] });
  await run();
  const trace = await browser.stopTracing();
  const events = (JSON.parse(trace.toString()) as { traceEvents: TraceEvent[] }).traceEvents;
  // A sandboxed frame may run in a renderer of its own: the page's is the one of its top frame.
  const started = events.find((e) => e.name === 'TracingStartedInBrowser');
  const top = started?.args?.data?.frames?.find((frame) => frame.isOutermostMainFrame);
  const main = events.find(
    (e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain' && (top === undefined || e.pid === top.processId),
  );
  return events.filter((e) => main && e.pid === main.pid && e.tid === main.tid && e.ph === 'X');
}
