// How long the page stalls while each reply built to swell it arrives, in the real application
// against the stand-in service: the longest gap between two frames and the longest lateness of a
// 50 ms timer (a task that held the page's thread) from the send until the reply is shown, and the
// web process's growth (PSS). With `busy`, as many spinning processes as the machine has cores
// run beside it. Other words keep only the replies whose names hold one of them ("code", "50 MB").
//
//   VEBO_APP_BINARY=<build>/vebochat flock /tmp/vebochat-e2e.lock tests/with-desktop.sh \
//     npx tsx tests/e2e/hostile-replies-stall.ts [busy] [word…]
import { loadavg } from 'node:os';
import type { ScriptedReply } from '../service/context.ts';
import { appPid, control } from './harness.ts';
import { startStallWatch, stopStallWatch, withStallBench } from './stall-watch.ts';
import { idle, lastReply, threadPage } from './thread.ts';
import { pssMiB, webProcesses } from './web-process.ts';

const args = process.argv.slice(2);
const busy = args.includes('busy');
const words = args.filter((arg) => arg !== 'busy');
const row = `|${' c |'.repeat(10_000)}\n`;
const replies: [string, Partial<ScriptedReply>][] = [
  ['one 5.3 MB code block', { head: '```python\n', line: 'valor = calcula(1, 2)  # uma linha de código repetida\n', times: 100_000, tail: '```' }],
  ['one 50 MB code block', { head: '```python\n', line: 'valor = calcula(1, 2)  # uma linha de código repetida\n', times: 950_000, tail: '```' }],
  // One character past Latin-1 in each line: the engine then holds the whole text at two bytes a character.
  ['one 50 MB code block, two bytes a character', { head: '```python\n', line: 'valor → calcula(1, 2)  # uma linha de código repetid\n', times: 950_000, tail: '```' }],
  ['100,000 list items (1.3 MB)', { line: '- item 1234\n', times: 100_000 }],
  ['20,000 inline formulas', { line: 'Seja $x_{1}^{2} + y$ ok.\n', times: 20_000 }],
  ['a table of 10,000 columns', { head: row + `|${'---|'.repeat(10_000)}\n`, line: row, times: 3 }],
  ['a list nested 5,000 levels', { line: '- nível\n', indent: '\t', times: 5_000 }],
];

await withStallBench(busy, async (session, spinning) => {
  const { until, send } = threadPage(() => session);
  const [web] = webProcesses(appPid(session.env));
  console.log(`stalls while a reply arrives (the app's page, ${busy ? `${spinning} spinning processes beside it, ` : ''}load average ${loadavg()[0].toFixed(0)})`);
  console.log('| reply | send to shown | longest frame gap | longest timer lateness | web process growth |');
  console.log('|---|---|---|---|---|');
  for (const [name, script] of replies) {
    if (words.length > 0 && !words.some((word) => name.includes(word))) continue;
    await session.browser.execute(() => document.querySelector<HTMLElement>('.vb-new-conversation')?.click());
    await until(`!document.querySelector('.vb-thread-inner .vb-msg')`, 'the conversation did not close');
    await startStallWatch(session);
    const before = pssMiB(web);
    let most = before;
    const sampler = setInterval(() => (most = Math.max(most, pssMiB(web))), 250);
    const started = Date.now();
    await control('/__test/reply', { pieceChars: 65_536, ...script });
    await send('Uma resposta enorme, por favor');
    await until(`${idle} && ${lastReply}?.querySelector('.vb-dobra')`, 'the reply did not end with its fold', 600_000);
    const took = Date.now() - started;
    clearInterval(sampler);
    const watch = await stopStallWatch(session);
    console.log(
      `| ${name} | ${(took / 1000).toFixed(1)} s | ${watch.frameGap.toFixed(0)} ms | ${watch.late.toFixed(0)} ms | ` +
        `+${(Math.max(most, pssMiB(web)) - before).toFixed(0)} MiB (peak) |`,
    );
  }
});
