// What quantity in the chat costs the page, in the real application against the stand-in
// service: a reply sent as 10^6 or 10^7 one-character events (send to shown, the longest frame gap
// and timer lateness, the app's processes' peak growth), and conversations of 100 and 500
// exchanges opened until drawn whole, then a short one opened after the long one. With `busy`,
// as many spinning processes as the machine has cores run beside it; `floods` or `opening` keeps
// only that part.
//
//   VEBO_APP_BINARY=<build>/vebochat flock /tmp/vebochat-e2e.lock tests/with-desktop.sh \
//     npx tsx tests/e2e/bulk-replies-stall.ts [busy] [floods|opening]
import { loadavg } from 'node:os';
import { appPid, control } from './harness.ts';
import { startStallWatch, stopStallWatch, withStallBench } from './stall-watch.ts';
import { idle, lastReply, threadPage } from './thread.ts';
import { watchApp } from './web-process.ts';

const args = process.argv.slice(2);
const busy = args.includes('busy');
const only = args.find((arg) => arg === 'floods' || arg === 'opening');
const rows = `document.querySelectorAll('.vb-thread-inner .vb-msg[id]').length`;

await withStallBench(busy, async (session, spinning, email) => {
  const { until, send } = threadPage(() => session);
  const app = appPid(session.env);
  await session.browser.setTimeout({ script: 60_000 });
  const where = `${busy ? `${spinning} spinning processes beside it, ` : ''}load average ${loadavg()[0].toFixed(0)}`;

  if (only !== 'opening') {
    console.log(`a reply of one-character events (the app's page, ${where})`);
    console.log('| events | send to shown | longest frame gap | longest timer lateness | app processes growth (peak) |');
    console.log('|---|---|---|---|---|');
    for (const events of [1_000_000, 10_000_000]) {
      await session.browser.execute(() => document.querySelector<HTMLElement>('.vb-new-conversation')?.click());
      await until(`!document.querySelector('.vb-thread-inner .vb-msg')`, 'the conversation did not close');
      const watch = watchApp(app);
      await startStallWatch(session);
      const started = Date.now();
      await control('/__test/delta-flood', { events });
      await send('Uma enxurrada de pedaços, por favor');
      await until(`${idle} && ${lastReply}?.querySelector('.vb-msg-actions')`, 'the reply did not end', 600_000);
      const took = Date.now() - started;
      const stalls = await stopStallWatch(session);
      console.log(
        `| ${events.toLocaleString('en')} | ${(took / 1000).toFixed(1)} s | ${stalls.frameGap.toFixed(0)} ms | ${stalls.late.toFixed(0)} ms | ` +
          `+${watch.peaks().memoryMiB.toFixed(0)} MiB |`,
      );
    }
  }

  if (only !== 'floods') {
    const seeded = async (exchanges: number) =>
      (await control('/__test/long-conversation', { email, exchanges, title: `Conversa de ${exchanges} trocas` })) as { id: string };
    const open = async (title: string) => {
      await until(
        `(() => { const row = [...document.querySelectorAll('.vb-conversation')].find((r) => r.textContent.includes(${JSON.stringify(title)})); row?.click(); return !!row; })()`,
        `no row "${title}"`,
      );
    };
    for (const exchanges of [100, 500, 1]) await seeded(exchanges);
    await session.browser.execute(() => document.querySelector<HTMLElement>('.vb-new-conversation')?.click());
    console.log(`opening a long conversation until drawn whole (the app's page, ${where})`);
    console.log('| conversation | until drawn whole | longest frame gap | longest timer lateness | then the short one shown |');
    console.log('|---|---|---|---|---|');
    for (const exchanges of [100, 500, 100, 500]) {
      await startStallWatch(session);
      const started = Date.now();
      await open(`Conversa de ${exchanges} trocas`);
      await until(`${rows} === ${2 * exchanges}`, 'the thread was not drawn whole', 120_000);
      const took = Date.now() - started;
      const stalls = await stopStallWatch(session);
      const leaving = Date.now();
      await open('Conversa de 1 trocas');
      await until(`${rows} === 2`, 'the short conversation did not show', 60_000);
      console.log(
        `| ${exchanges} exchanges | ${took} ms | ${stalls.frameGap.toFixed(0)} ms | ${stalls.late.toFixed(0)} ms | ${Date.now() - leaving} ms |`,
      );
    }
  }
});
