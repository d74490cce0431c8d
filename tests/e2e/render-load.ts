// The page's load in the real application, against the stand-in service: the web process's CPU
// time over wall time while a 4,000-word reply streams (with the share of each of its threads),
// and its memory (PSS) after opening and closing one long conversation, then twenty, with where
// that memory sits and how long each conversation took to open. Given a second build, both run
// side by side, alternating, in one run.
//
//   VEBO_APP_BINARY=<build>/vebochat [VEBO_APP_BINARY_BEFORE=<other build>/vebochat] \
//     flock /tmp/vebochat-e2e.lock tests/with-desktop.sh npx tsx tests/e2e/render-load.ts [runs] [kind] [rounds]
//
// `rounds` (1 by default) opens and closes the twenty again that many times more, reading the
// memory after each round, to tell growth that levels off from growth that goes on.
import { spawnSync } from 'node:child_process';
import setup from './global-setup.ts';
import { appBinary, appPid, control, createTestUser, serviceUrl, signIn, startApp, type AppSession } from './harness.ts';
import { idle, threadPage } from './thread.ts';
import { pssByKind, pssMiB, threadTicks, webProcesses } from './web-process.ts';

const runs = Number(process.argv[2] ?? 2);
// The kind of the long conversations opened and closed: mixed by default, or one of the stand-in's
// single kinds (parágrafos, código, fórmulas, tabelas).
const kind = process.argv[3] || undefined;
const rounds = Math.max(1, Number(process.argv[4] ?? 1));
const conversations = 20;
const ticksPerSecond = Number(spawnSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).stdout.trim() || 100);
const builds: [string, string][] = [['this build', appBinary]];
if (process.env.VEBO_APP_BINARY_BEFORE) builds.unshift(['other build', process.env.VEBO_APP_BINARY_BEFORE]);

const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));

async function api(path: string, token: string, body: unknown): Promise<string> {
  const response = await fetch(`${serviceUrl}${path}`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', authorization: `Bearer ${token}` },
    body: JSON.stringify(body),
  });
  return response.text();
}

interface Figures {
  cores: number;
  threads: string;
  // PSS after the first conversation, the tenth, the last, and each further round of twenty.
  mib: number[];
  // Where the PSS sat at the first and the last of those points.
  kinds: Record<string, number>[];
  // Milliseconds from the click to the whole conversation shown, the median of all twenty.
  openingMs: number;
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[values.length >> 1];

// The script engine collects on its own some ten seconds after the page goes idle, so a reading
// a few seconds after closing lands before or after that collection by chance; each point is
// the lower of a reading at 3 s and one at 12 s, taken alike at every point.
async function settledPss(pid: number): Promise<number> {
  await pause(3000);
  const early = pssMiB(pid);
  await pause(9000);
  return Math.min(early, pssMiB(pid));
}

// Opens conversations `from` to `to` (by the number in their titles) and closes each, all from
// one script in the page that waits for each step by polling the document: a WebDriver call per
// step would compile a fresh function in the page each time, and that memory would be the
// measure's, not the app's. Answers each opening's milliseconds, click to the whole reply shown.
function openAndClose(app: AppSession, from: number, to: number): Promise<number[]> {
  return app.browser.executeAsync(
    (first: number, last: number, done: (result: number[] | string) => void) => {
      const settled = (check: () => boolean, what: string) =>
        new Promise<void>((resolve, reject) => {
          const started = performance.now();
          const poll = () => {
            if (check()) resolve();
            else if (performance.now() - started > 40_000) reject(new Error(what));
            else setTimeout(poll, 20);
          };
          poll();
        });
      const lastHeadings = () =>
        [...document.querySelectorAll('.vb-thread-inner .vb-msg-assistant')].at(-1)?.querySelectorAll('h4.vb-heading').length ?? 0;
      (async () => {
        const times: number[] = [];
        for (let n = first; n <= last; n++) {
          const rows = [...document.querySelectorAll<HTMLButtonElement>('.vb-conversation')];
          const clicked = performance.now();
          rows.find((row) => /número (\d+)/.exec(row.textContent ?? '')?.[1] === String(n))?.click();
          await settled(() => lastHeadings() === 40, `conversation ${n} did not open`);
          times.push(Math.round(performance.now() - clicked));
          document.querySelector<HTMLButtonElement>('.vb-new-conversation')?.click();
          await settled(() => !document.querySelector('.vb-thread-inner .vb-msg'), `conversation ${n} did not close`);
        }
        return times;
      })().then(done, (error: Error) => done(error.message));
    },
    from,
    to,
  ).then((result) => {
    if (typeof result === 'string') throw new Error(result);
    return result;
  });
}

async function measure(binary: string): Promise<Figures> {
  const email = `carga-${Date.now()}@vebochat.test`;
  const token = await createTestUser(email, 'Carga');
  await control('/__test/delay', { eventMs: 0 });
  await Promise.all(
    Array.from({ length: conversations }, (_, i) => api('/api/chat', token, { content: [{ type: 'text', text: `Texto longo ${kind ? `só ${kind} ` : ''}número ${i + 1}` }] })),
  );
  await control('/__test/delay', { eventMs: 5 });

  const app: AppSession = await startApp({ binary });
  const { until, page, send } = threadPage(() => app);
  try {
    await signIn(app, token);
    const [web] = webProcesses(appPid(app.env));
    await until(`document.querySelectorAll('.vb-conversation').length >= ${conversations}`, 'the conversations are not listed');

    // CPU while a new 4,000-word reply streams at 200 pieces per second.
    await send('Escreve mais um texto longo');
    await until(`document.querySelector('.vb-streaming .vb-cursor')`, 'no text arrived');
    const before = threadTicks(web);
    const started = Date.now();
    await until(idle, 'the reply did not end', 120_000);
    const seconds = (Date.now() - started) / 1000;
    const spent = [...threadTicks(web)].map(([name, ticks]) => [name, (ticks - (before.get(name) ?? 0)) / ticksPerSecond] as const);
    const total = spent.reduce((sum, [, s]) => sum + s, 0);
    const threads = spent
      .filter(([, s]) => s > 0)
      .sort((a, b) => b[1] - a[1])
      .slice(0, 4)
      .map(([name, s]) => `${name} ${((100 * s) / total).toFixed(0)}%`)
      .join(', ');

    // Memory: open and close each long conversation in turn.
    const mib: number[] = [];
    const kinds: Record<string, number>[] = [];
    const openingMs: number[] = [];
    await app.browser.setTimeout({ script: 300_000 });
    for (const [from, to] of [[1, 1], [2, 10], [11, conversations]]) {
      openingMs.push(...(await openAndClose(app, from, to)));
      mib.push(await settledPss(web));
      if (to !== 10) kinds.push(pssByKind(web));
    }
    for (let round = 1; round < rounds; round++) {
      await openAndClose(app, 1, conversations);
      mib.push(await settledPss(web));
    }
    if ((await page<number>('document.querySelectorAll(".vb-conversation").length')) < conversations) throw new Error('lost the list');
    return { cores: total / seconds, threads, mib, kinds, openingMs: median(openingMs) };
  } finally {
    await app.close().catch(() => {});
  }
}

// How many conversations had been opened at each memory reading.
const opened = [1, 10, ...Array.from({ length: rounds }, (_, round) => conversations * (round + 1))];

const stopService = await setup();
try {
  for (let run = 0; run < runs; run++) {
    for (const [name, binary] of builds) {
      const f = await measure(binary);
      console.log(
        `${name}, run ${run + 1}: CPU while streaming ${f.cores.toFixed(2)} cores (${f.threads}); ` +
          `memory after ${opened.join(', ')} conversations opened ${f.mib.map((m) => m.toFixed(0)).join(', ')} MiB ` +
          `(${(((f.mib[2] - f.mib[0]) / f.mib[0]) * 100).toFixed(1)} %); opening a conversation ${f.openingMs} ms (median)`,
      );
      const [first, last] = f.kinds;
      const kinds = Object.keys(first).filter((kind) => first[kind] + last[kind] >= 0.1);
      console.log(`  where, after 1 → ${conversations} (MiB): ${kinds.map((kind) => `${kind} ${first[kind].toFixed(1)} → ${last[kind].toFixed(1)}`).join(', ')}`);
    }
  }
} finally {
  await stopService();
}
