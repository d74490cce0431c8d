// What the page itself keeps per conversation: the built bundle in Debian's Chromium, against the
// stand-in service (a stand-in bridge hands it a session), opens and closes twenty long
// conversations in turn, twice over, and reads the script heap after forced collections, with
// the document's node and listener counts. The engine's own lag in collecting is left out, so a
// figure that grows here is something the page holds on to.
// Run after `npm run build`, wrapped in the end-to-end lock (it shares the stand-in service):
//   flock /tmp/vebochat-e2e.lock npx tsx bench/web/chat-memory.bench.ts
import { installFakeDoor } from '../../web/test/fake-door.ts';
import { chromium } from 'playwright-core';
import { control, createTestUser, serviceUrl } from '../../tests/e2e/harness.ts';
import setup from '../../tests/e2e/global-setup.ts';
import { serveBundle } from '../../tests/playwright/browser.ts';

const conversations = 20;
const checkpoints = [1, 2, 5, 10, 20, 40];

const stopService = await setup();
const token = await createTestUser(`memoria-${Date.now()}@vebochat.test`, 'Memória');
await control('/__test/delay', { eventMs: 0 });
for (let i = 0; i < conversations; i++) {
  await fetch(`${serviceUrl}/api/chat`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', authorization: `Bearer ${token}` },
    body: JSON.stringify({ content: [{ type: 'text', text: `Texto longo número ${i + 1}` }] }),
  }).then((response) => response.text());
}
await control('/__test/delay', { eventMs: 5 });

const server = await serveBundle('dist');
// The page's origin is not the app's, so the service's CORS answer is set aside.
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-web-security', '--disable-background-networking', '--no-first-run'],
});
try {
  const page = await browser.newPage({ viewport: { width: 1100, height: 760 }, bypassCSP: true });
  // A bridge that knows the session and answers every other command with nothing.
  await page.addInitScript(
    `(${installFakeDoor})((cmd) => JSON.stringify({ ok: cmd === 'token_get' ? ${JSON.stringify(token)} : cmd.endsWith('is_fullscreen') ? false : null }));`,
  );
  await page.goto(server.url);
  await page.waitForFunction(`document.querySelectorAll('.vb-conversation').length >= ${conversations}`, undefined, { timeout: 60_000 });
  const cdp = await page.context().newCDPSession(page);
  const figures = async () => {
    for (let i = 0; i < 3; i++) await cdp.send('HeapProfiler.collectGarbage');
    const heap = (await cdp.send('Runtime.getHeapUsage')) as { usedSize: number };
    const dom = (await cdp.send('Memory.getDOMCounters')) as { nodes: number; jsEventListeners: number };
    return { mib: heap.usedSize / 1048576, nodes: dom.nodes, listeners: dom.jsEventListeners };
  };

  console.log(`opening and closing ${conversations} long conversations, twice over (Chromium, 1100 × 760)`);
  let first = 0;
  for (let i = 0; i < 2 * conversations; i++) {
    const title = `número ${(i % conversations) + 1}`;
    await page.evaluate(`[...document.querySelectorAll('.vb-conversation')].find((row) => row.textContent.trim().endsWith('${title}'))?.click()`);
    await page.waitForFunction(
      `[...document.querySelectorAll('.vb-thread-inner .vb-msg-assistant')].at(-1)?.querySelectorAll('h4.vb-heading').length === 40`,
      undefined,
      { timeout: 60_000 },
    );
    await page.evaluate(`document.querySelector('.vb-new-conversation')?.click()`);
    await page.waitForFunction(`!document.querySelector('.vb-thread-inner .vb-msg')`);
    if (!checkpoints.includes(i + 1)) continue;
    const f = await figures();
    first ||= f.mib;
    console.log(
      `  after ${String(i + 1).padStart(2)}: script heap ${f.mib.toFixed(2)} MiB (${((f.mib - first) * 1024).toFixed(0)} KiB over the first), ` +
        `${f.nodes} nodes, ${f.listeners} listeners`,
    );
  }
} finally {
  await browser.close();
  await server.close();
  await stopService();
}
