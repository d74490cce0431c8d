// Whether rendering stays linear on replies built to defeat the renderer's scanners, and whether a
// streamed piece costs the same late in a long reply as early: in Debian's Chromium, each shape at
// N and 2N in one run (alternating, medians), and pieces after 10 KB and after 100 KB of reply.
// Targets: t(2N) ≤ 2.5 × t(N) for every shape, the worst shape at 46 KB under 50 ms, and a piece
// after 100 KB ≤ 2 × a piece after 10 KB. Last, the first piece of each reply built to swell the
// page, rendered and laid out: target under 200 ms each. Run: npm run bench:render
import { withBenchPage } from './bench-page.ts';
import { longReply } from './markdown-fixture.ts';

const runs = Number(process.env.VEBO_BENCH_RUNS ?? 7);

// [name, size N, text of size n]
const shapes: [string, number, (n: number) => string][] = [
  ["'_a '.repeat(N)", 8000, (n) => '_a '.repeat(n)],
  ["'*a '.repeat(N)", 8000, (n) => '*a '.repeat(n)],
  ["'\\\\('.repeat(N)", 16000, (n) => '\\('.repeat(n)],
  ["'\\\\[ x\\n'.repeat(N)", 4000, (n) => '\\[ x\n'.repeat(n)],
  ["'x' + '`'.repeat(N)", 16000, (n) => 'x' + '`'.repeat(n)],
  ["'['.repeat(N)", 32000, (n) => '['.repeat(n)],
  ["'[a](b'.repeat(N)", 16000, (n) => '[a](b'.repeat(n)],
  ['fence of <think>…</think> lines', 1000, (n) => 'Eis:\n```\n' + '<think>a</think> e </think>\n'.repeat(n) + '```\nfim'],
  ["'**a**'.repeat(N)", 8000, (n) => '**a**'.repeat(n)],
  ["'| a '.repeat(N)", 8000, (n) => '| a '.repeat(n)],
  ["'<'.repeat(N)", 32000, (n) => '<'.repeat(n)],
  ["'$'.repeat(N)", 32000, (n) => '$'.repeat(n)],
  ["'*a'.repeat(N)", 16000, (n) => '*a'.repeat(n)],
  ["'> '.repeat(N)", 16000, (n) => '> '.repeat(n)],
  ["'$x$ *a* '.repeat(N)", 4000, (n) => '$x$ *a* '.repeat(n)],
  ["'\\\\$'.repeat(N)", 16000, (n) => '\\$'.repeat(n)],
  ["'```vebo-ui\\n'.repeat(N)", 2000, (n) => '```vebo-ui\n'.repeat(n)],
  ["'[a](' + ' '.repeat(N) + 'b)'", 16000, (n) => '[a](' + ' '.repeat(n) + 'b)'],
  ["'$a'.repeat(N)", 16000, (n) => '$a'.repeat(n)],
  ["'$$\\n'.repeat(N)", 8000, (n) => '$$\n'.repeat(n)],
];

// The service's pieces: a word with the blanks after it (as in stream-list.tsx, which is page code).
const piecesOf = (text: string) => text.match(/\S+\s*|\s+/g) ?? [];
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const kb = (text: string) => `${(new TextEncoder().encode(text).length / 1000).toFixed(0)} KB`;

await withBenchPage('render-scaling-page.tsx', '#root', async (_browser, page) => {
  await page.waitForFunction(() => window.benchReady);
  // Each render starts on a collected heap: the nodes of the render before are not its cost.
  const cdp = await page.context().newCDPSession(page);
  const timeReply = async (text: string) => {
    await cdp.send('HeapProfiler.collectGarbage');
    return page.evaluate((t) => window.timeReply(t), text);
  };
  console.log(`rendering a stored reply's bubble (Chromium; median of ${runs} runs at N and 2N, alternating)`);
  console.log('| reply text | N | 2N size | t(N) → t(2N) ms | ratio |');
  console.log('|---|---|---|---|---|');
  let worst = 0;
  for (const [name, n, make] of shapes) {
    const small = make(n);
    const large = make(2 * n);
    const times: [number[], number[]] = [[], []];
    await timeReply(small);
    await timeReply(large);
    for (let run = 0; run < runs; run++) {
      times[0].push(await timeReply(small));
      times[1].push(await timeReply(large));
    }
    const [tn, t2n] = times.map(median);
    worst = Math.max(worst, t2n);
    console.log(`| ${name} | ${n} | ${kb(large)} | ${tn.toFixed(1)} → ${t2n.toFixed(1)} | ${(t2n / tn).toFixed(2)} |`);
  }
  console.log(`slowest shape at 2N: ${worst.toFixed(1)} ms`);

  // One reply of ~110 KB cut into the service's pieces: the same 200 pieces streamed after 10 KB
  // and after 100 KB of it.
  const reply = longReply(1, 112_000);
  const pieces = piecesOf(reply);
  const offsetOf = (bytes: number) => {
    let text = '';
    let i = 0;
    while (new TextEncoder().encode(text).length < bytes) text += pieces[i++];
    return i;
  };
  // Means: the page's clock is coarse (0.1 ms), finer than one piece's time only on average.
  const ratios: string[] = [];
  for (let run = 0; run < Math.max(3, Math.ceil(runs / 2)); run++) {
    const means = [];
    for (const bytes of [10_000, 100_000]) {
      const at = offsetOf(bytes);
      await cdp.send('HeapProfiler.collectGarbage');
      const times = await page.evaluate(([t, p]) => window.timePieces(t, p), [pieces.slice(0, at).join(''), pieces.slice(at, at + 200)] as const);
      means.push(times.reduce((a, b) => a + b, 0) / times.length);
    }
    ratios.push(`${means[0].toFixed(2)} → ${means[1].toFixed(2)} ms (${(means[1] / means[0]).toFixed(2)}×)`);
  }
  console.log(`one streamed piece in the message list, mean of 200, after 10 KB → after 100 KB: ${ratios.join('; ')}`);
});

// The first piece of replies built to swell the page (made in the page: sent over the protocol,
// megabytes would cost more than the render), rendered and laid out, median of three.
const swelling: [string, string, number, string, string][] = [
  ['one 5.3 MB code block', '```python\n', 100_000, 'valor = calcula(1, 2)  # uma linha de código repetida\n', '```'],
  ['100,000 list items', '', 100_000, '- item 1234\n', ''],
  ['20,000 formulas', '', 20_000, 'Seja $x_{1}^{2} + y$ ok.\n', ''],
  ['a table of 10,000 columns', `|${' c |'.repeat(10_000)}\n|${'---|'.repeat(10_000)}\n`, 3, `|${' c |'.repeat(10_000)}\n`, ''],
  ['100,000 paragraphs', '', 100_000, 'P\n\n', ''],
  ['100,000 emphases', '', 100_000, '*a* ', ''],
  ['100,000 table rows', '|a|b|\n|--|--|\n', 100_000, '|c|c|\n', ''],
];
await withBenchPage('render-scaling-page.tsx', '#root', async (_browser, page) => {
  await page.waitForFunction(() => window.benchReady);
  console.log('the first piece of a reply built to swell the page, rendered and laid out (Chromium, median of 3)');
  console.log('| reply | laid out | ms |');
  console.log('|---|---|---|');
  for (const [name, head, times, line, tail] of swelling) {
    const runs = [];
    for (let run = 0; run < 3; run++) {
      runs.push(await page.evaluate(([h, n, l, t]) => window.timeReplyLaidOut(h + l.repeat(n) + t), [head, times, line, tail] as const));
    }
    console.log(`| ${name} | ${runs[0].fold} | ${median(runs.map((r) => r.took)).toFixed(0)} |`);
  }
});
