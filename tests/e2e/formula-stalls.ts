// How long the page stalls over a reply of 20,000 inline formulas, in the real application against
// the stand-in service, in three phases: the reply arriving until its fold shows; the rest of its
// first piece typeset after that, in slices; "Mostrar tudo" and the typesetting of the piece it
// adds. Each phase gives its longest frame gap and the longest lateness of a 50 ms timer. With
// `busy`, as many spinning processes as the machine has cores run beside it; the second argument
// is the number of rounds.
//
//   VEBO_APP_BINARY=<build>/vebochat flock /tmp/vebochat-e2e.lock tests/with-desktop.sh \
//     npx tsx tests/e2e/formula-stalls.ts [busy] [rounds]
import { loadavg } from 'node:os';
import { control } from './harness.ts';
import { startStallWatch, stopStallWatch, withStallBench } from './stall-watch.ts';
import { idle, threadPage } from './thread.ts';

const busy = process.argv[2] === 'busy';
const rounds = Number(process.argv[3] ?? 3);
const reply = `[...document.querySelectorAll('.vb-thread-inner .vb-msg-assistant')].at(-1)`;
const noSource = `!${reply}.querySelector('.vb-math-cru')`;

await withStallBench(busy, async (session, spinning) => {
  const { until, send } = threadPage(() => session);
  const watch = () => startStallWatch(session);
  const read = async (started: number) => {
    const w = await stopStallWatch(session);
    return `${((Date.now() - started) / 1000).toFixed(1)} s, ${w.frameGap.toFixed(0)} / ${w.late.toFixed(0)} ms`;
  };
  console.log(`20,000 inline formulas (${busy ? `${spinning} spinning processes beside the app` : 'no load added'}): longest frame gap / timer lateness`);
  console.log('| load average | arrival to the fold | rest of the piece typeset | "Mostrar tudo" and its piece typeset |');
  console.log('|---|---|---|---|');
  for (let round = 0; round < rounds; round++) {
    await session.browser.execute(() => document.querySelector<HTMLElement>('.vb-new-conversation')?.click());
    await until(`!document.querySelector('.vb-thread-inner .vb-msg')`, 'the conversation did not close');
    await watch();
    let started = Date.now();
    await control('/__test/reply', { pieceChars: 65_536, line: 'Seja $x_{1}^{2} + y$ ok.\n', times: 20_000 });
    await send('Uma resposta enorme, por favor');
    await until(`${idle} && ${reply}?.querySelector('.vb-dobra')`, 'the reply did not end with its fold', 600_000);
    const arrival = await read(started);
    await watch();
    started = Date.now();
    await until(noSource, 'the first piece was not typeset', 120_000);
    const rest = await read(started);
    await watch();
    started = Date.now();
    await session.browser.execute(() => [...document.querySelectorAll<HTMLElement>('.vb-dobra-mais')].at(-1)?.click());
    await until(noSource, 'the second piece was not typeset', 120_000);
    console.log(`| ${loadavg()[0].toFixed(0)} | ${arrival} | ${rest} | ${await read(started)} |`);
  }
});
