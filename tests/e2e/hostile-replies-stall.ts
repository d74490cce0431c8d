// How long the page stalls while each reply built to swell it arrives, in the real application
// against the stand-in service: the longest gap between two frames and the longest lateness of a
// 50 ms timer (a task that held the page's thread) from the send until the reply is shown, and the
// web process's growth (PSS). With `busy`, as many spinning processes as the machine has cores
// run beside it. Other words keep only the replies whose names hold one of them ("code", "50 MB").
//
//   VEBO_APP_BINARY=<build>/vebochat flock /tmp/vebochat-e2e.lock tests/with-desktop.sh \
//     npx tsx tests/e2e/hostile-replies-stall.ts [busy] [word…]
import { spawn, type ChildProcess } from 'node:child_process';
import { availableParallelism, loadavg } from 'node:os';
import type { ScriptedReply } from '../service/context.ts';
import setup from './global-setup.ts';
import { appPid, control, createTestUser, signIn, startApp, type AppSession } from './harness.ts';
import { idle, lastReply, threadPage } from './thread.ts';
import { pssMiB, webProcesses } from './web-process.ts';

const args = process.argv.slice(2);
const busy = args.includes('busy');
const words = args.filter((arg) => arg !== 'busy');
const row = `|${' c |'.repeat(10_000)}\n`;
const replies: [string, Partial<ScriptedReply>][] = [
  ['one 5.3 MB code block', { head: '```python\n', line: 'valor = calcula(1, 2)  # uma linha de código repetida\n', times: 100_000, tail: '```' }],
  ['one 50 MB code block', { head: '```python\n', line: 'valor = calcula(1, 2)  # uma linha de código repetida\n', times: 950_000, tail: '```' }],
  ['100,000 list items (1.3 MB)', { line: '- item 1234\n', times: 100_000 }],
  ['20,000 inline formulas', { line: 'Seja $x_{1}^{2} + y$ ok.\n', times: 20_000 }],
  ['a table of 10,000 columns', { head: row + `|${'---|'.repeat(10_000)}\n`, line: row, times: 3 }],
  ['a list nested 5,000 levels', { line: '- nível\n', indent: '\t', times: 5_000 }],
];

const spinners: ChildProcess[] = [];
if (busy) {
  for (let i = 0; i < availableParallelism(); i++) spinners.push(spawn(process.execPath, ['-e', 'for (;;) {}'], { stdio: 'ignore' }));
}

const stopService = await setup();
let app: AppSession | undefined;
try {
  const token = await createTestUser(`stall-${Date.now()}@vebochat.test`, 'Teste Pausas');
  app = await startApp();
  const session = app;
  const { until, send } = threadPage(() => session);
  await signIn(session, token);
  const [web] = webProcesses(appPid(session.env));
  console.log(`stalls while a reply arrives (the app's page, ${busy ? `${spinners.length} spinning processes beside it, ` : ''}load average ${loadavg()[0].toFixed(0)})`);
  console.log('| reply | send to shown | longest frame gap | longest timer lateness | web process growth |');
  console.log('|---|---|---|---|---|');
  for (const [name, script] of replies) {
    if (words.length > 0 && !words.some((word) => name.includes(word))) continue;
    await session.browser.execute(() => document.querySelector<HTMLElement>('.vb-new-conversation')?.click());
    await until(`!document.querySelector('.vb-thread-inner .vb-msg')`, 'the conversation did not close');
    // Watches the page's frames and a 50 ms timer until stopped.
    await session.browser.execute(() => {
      const watch = { frameGap: 0, late: 0, running: true };
      (window as unknown as { stallWatch: typeof watch }).stallWatch = watch;
      let lastFrame = performance.now();
      const frame = (now: number) => {
        watch.frameGap = Math.max(watch.frameGap, now - lastFrame);
        lastFrame = now;
        if (watch.running) requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
      let due = performance.now() + 50;
      const tick = () => {
        const now = performance.now();
        watch.late = Math.max(watch.late, now - due);
        due = now + 50;
        if (watch.running) setTimeout(tick, 50);
      };
      setTimeout(tick, 50);
    });
    const before = pssMiB(web);
    let most = before;
    const sampler = setInterval(() => (most = Math.max(most, pssMiB(web))), 250);
    const started = Date.now();
    await control('/__test/reply', { pieceChars: 65_536, ...script });
    await send('Uma resposta enorme, por favor');
    await until(`${idle} && ${lastReply}?.querySelector('.vb-dobra')`, 'the reply did not end with its fold', 600_000);
    const took = Date.now() - started;
    clearInterval(sampler);
    const watch = (await session.browser.execute(() => {
      const w = (window as unknown as { stallWatch: { frameGap: number; late: number; running: boolean } }).stallWatch;
      w.running = false;
      return w;
    })) as { frameGap: number; late: number };
    console.log(
      `| ${name} | ${(took / 1000).toFixed(1)} s | ${watch.frameGap.toFixed(0)} ms | ${watch.late.toFixed(0)} ms | ` +
        `+${(Math.max(most, pssMiB(web)) - before).toFixed(0)} MiB (peak) |`,
    );
  }
} finally {
  await app?.close().catch(() => {});
  await stopService();
  for (const spinner of spinners) spinner.kill();
}
