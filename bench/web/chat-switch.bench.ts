// Opening long conversations and switching between conversations, the built bundle in Debian's
// Chromium against the stand-in service (a stand-in bridge hands it a session):
// - conversations of 100 and 500 exchanges opened until drawn whole, and a short one after each;
// - 500 switches between ten conversations of 20 exchanges, the script heap read every 50 before
//   and after forced collections, with the document's node and listener counts.
// Run after `npm run build`, wrapped in the end-to-end lock (it shares the stand-in service):
//   flock /tmp/vebochat-e2e.lock npx tsx bench/web/chat-switch.bench.ts [switches]
import { chromium } from 'playwright-core';
import { installFakeDoor } from '../../web/test/fake-door.ts';
import { control, createTestUser } from '../../tests/e2e/harness.ts';
import setup from '../../tests/e2e/global-setup.ts';
import { serveBundle } from '../../tests/playwright/browser.ts';

const switches = Number(process.argv[2] ?? 500);
const everySwitches = 50;
const small = 10;

const stopService = await setup();
const email = `trocas-${Date.now()}@vebochat.test`;
const token = await createTestUser(email, 'Trocas');
const seed = (exchanges: number, title: string) => control('/__test/long-conversation', { email, exchanges, title });
for (let i = 1; i <= small; i++) await seed(20, `Troca ${String(i).padStart(2, '0')}`);
await seed(100, 'Cem trocas');
await seed(500, 'Quinhentas trocas');
await seed(1, 'Uma troca');

const server = await serveBundle('dist');
// The page's origin is not the app's, so the service's CORS answer is set aside.
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-web-security', '--disable-background-networking', '--no-first-run'],
});
try {
  const page = await browser.newPage({ viewport: { width: 1100, height: 760 }, bypassCSP: true });
  await page.addInitScript(
    `(${installFakeDoor})((cmd) => JSON.stringify({ ok: cmd === 'token_get' ? ${JSON.stringify(token)} : cmd.endsWith('is_fullscreen') ? false : null }));`,
  );
  await page.goto(server.url);
  await page.waitForFunction(`document.querySelectorAll('.vb-conversation').length >= ${small + 3}`, undefined, { timeout: 60_000 });
  const cdp = await page.context().newCDPSession(page);
  const heap = async (collect: boolean) => {
    if (collect) for (let i = 0; i < 3; i++) await cdp.send('HeapProfiler.collectGarbage');
    const usage = (await cdp.send('Runtime.getHeapUsage')) as { usedSize: number };
    const dom = (await cdp.send('Memory.getDOMCounters')) as { nodes: number; jsEventListeners: number };
    return { mib: usage.usedSize / 1048576, nodes: dom.nodes, listeners: dom.jsEventListeners };
  };
  // Opens the conversation titled `title` and waits until its `exchanges` are drawn: ms taken.
  const open = async (title: string, exchanges: number) => {
    const started = performance.now();
    await page.evaluate(`[...document.querySelectorAll('.vb-conversation')].find((row) => row.textContent.includes(${JSON.stringify(title)}))?.click()`);
    await page.waitForFunction(
      `(() => { const rows = document.querySelectorAll('.vb-thread-inner .vb-msg[id]'); return rows.length === ${2 * exchanges} && rows[rows.length - 1].textContent.includes('Resposta ${exchanges}:'); })()`,
      undefined,
      { timeout: 120_000, polling: 'raf' },
    );
    return performance.now() - started;
  };

  console.log('opening long conversations until drawn whole, then a short one (Chromium, 1100 × 760)');
  for (let run = 0; run < 2; run++) {
    for (const [title, exchanges] of [['Cem trocas', 100], ['Quinhentas trocas', 500]] as const) {
      const opened = await open(title, exchanges);
      const left = await open('Uma troca', 1);
      console.log(`  ${String(exchanges).padStart(3)} exchanges: drawn whole in ${opened.toFixed(0)} ms; the short one after it in ${left.toFixed(0)} ms`);
    }
  }

  console.log(`${switches} switches between ${small} conversations of 20 exchanges, a forced collection every ${everySwitches}`);
  let first = 0;
  let firstUncollected = 0;
  for (let i = 0; i < switches; i++) {
    await open(`Troca ${String((i % small) + 1).padStart(2, '0')}`, 20);
    if ((i + 1) % everySwitches !== 0) continue;
    const before = await heap(false);
    const after = await heap(true);
    first ||= after.mib;
    firstUncollected ||= before.mib;
    console.log(
      `  after ${String(i + 1).padStart(3)}: script heap ${before.mib.toFixed(2)} MiB before collecting (${(before.mib - firstUncollected).toFixed(2)} over the first), ` +
        `${after.mib.toFixed(2)} MiB after (${((after.mib - first) * 1024).toFixed(0)} KiB over the first), ${after.nodes} nodes, ${after.listeners} listeners`,
    );
  }
} finally {
  await browser.close();
  await server.close();
  await stopService();
}
