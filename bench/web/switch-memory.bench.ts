// The app's web process across conversation switches, with the app's memory-pressure settings
// and with the engine's own (no limit of ours), side by side in one run: ten long conversations
// are opened in turn, then switched between 100 times, and the process's resident size (and its
// proportional size and its dirty private pages, what the engine's pressure handler weighs) is read
// from /proc before and after the 100. Needs the build with the test hooks, whose
// VEBO_TEST_PAGE_MEMORY_LIMIT_MB=0 leaves the engine's settings, and a display:
//
//   tests/with-desktop.sh npx tsx bench/web/switch-memory.bench.ts [runs] [switches] [other limit in MB]
//
// A third argument adds a run with that limit in place of the app's (the thresholds keep their
// fractions), to see what the engine's release does once it starts.
import { existsSync, readFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { resolve } from 'node:path';

const repo = resolve(import.meta.dirname, '../..');
process.env.VEBO_APP_BINARY ??= resolve(repo, 'build-test/vebochat');
const { appPid, control, createTestUser, serviceUrl, signIn, startApp } = await import('../../tests/e2e/harness.ts');
const { pssMiB, readProc, webProcesses } = await import('../../tests/e2e/web-process.ts');
const { default: setup } = await import('../../tests/e2e/global-setup.ts');
type AppSession = Awaited<ReturnType<typeof startApp>>;

const runs = Number(process.argv[2] ?? 3);
const switches = Number(process.argv[3] ?? 100);
const conversations = 10;
const settings: [string, string | undefined][] = [
  ['engine settings', '0'],
  ['app settings', undefined],
];
if (process.argv[4]) settings.push([`limit ${process.argv[4]} MB`, process.argv[4]]);

const hooked = (() => {
  try {
    return readFileSync(process.env.VEBO_APP_BINARY!).includes('VEBO_TEST_PAGE_MEMORY_LIMIT_MB');
  } catch {
    return false;
  }
})();
if (!existsSync(process.env.VEBO_APP_BINARY) || !hooked) {
  console.log(`skipped: ${process.env.VEBO_APP_BINARY} is not a build with the test hooks (make test builds one)`);
  process.exit(0);
}

const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));
const rssMiB = (pid: number) => Number(/^VmRSS:\s+(\d+)/m.exec(readProc(`/proc/${pid}/status`))?.[1] ?? 0) / 1024;
// Dirty private pages, what the engine counts against its limit: of anonymous mappings, and of all.
function dirtyMiB(pid: number): { anonymous: number; dirty: number } {
  let anonymous = 0;
  let dirty = 0;
  let inAnonymous = false;
  for (const line of readProc(`/proc/${pid}/smaps`).split('\n')) {
    const mapping = /^[0-9a-f]+-[0-9a-f]+ \S{4} \S+ \S+ \S+\s*(.*)$/.exec(line);
    if (mapping) inAnonymous = mapping[1] === '' || mapping[1] === '[heap]';
    const kib = Number(/^Private_Dirty:\s+(\d+)/.exec(line)?.[1] ?? 0);
    dirty += kib;
    if (inAnonymous) anonymous += kib;
  }
  return { anonymous: anonymous / 1024, dirty: dirty / 1024 };
}

const kinds = ['rss', 'pss', 'anonymous', 'dirty'] as const;
type Sizes = Record<(typeof kinds)[number], number>;
const sizes = (pid: number): Sizes => ({ rss: rssMiB(pid), pss: pssMiB(pid), ...dirtyMiB(pid) });
// The script engine collects on its own some seconds after the page goes idle: each reading is
// the lower of one at 3 s and one at 12 s.
async function settled(pid: number): Promise<Sizes> {
  await pause(3000);
  const early = sizes(pid);
  await pause(9000);
  const late = sizes(pid);
  return Object.fromEntries(kinds.map((k) => [k, Math.min(early[k], late[k])])) as Sizes;
}

async function api(path: string, token: string, body: unknown): Promise<void> {
  await fetch(`${serviceUrl}${path}`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', authorization: `Bearer ${token}` },
    body: JSON.stringify(body),
  }).then((response) => response.text());
}

// Opens the conversations numbered `order` one after another, each until its long reply shows,
// all from one script in the page (a WebDriver call per step would compile a fresh function in the
// page each time, and that memory would be the measure's). Answers the median milliseconds.
function switchThrough(app: AppSession, order: number[]): Promise<number> {
  return app.browser
    .executeAsync((numbers: number[], done: (result: number | string) => void) => {
      const shows = (n: number) => {
        const user = [...document.querySelectorAll('.vb-thread-inner .vb-msg-user')].at(-1)?.textContent ?? '';
        const reply = [...document.querySelectorAll('.vb-thread-inner .vb-msg-assistant')].at(-1);
        return new RegExp(`número ${n}(?!\\d)`).test(user) && reply?.querySelectorAll('h4.vb-heading').length === 40;
      };
      const until = (n: number) =>
        new Promise<void>((resolve, reject) => {
          const started = performance.now();
          const poll = () => {
            if (shows(n)) resolve();
            else if (performance.now() - started > 40_000) reject(new Error(`conversation ${n} did not open`));
            else setTimeout(poll, 20);
          };
          poll();
        });
      (async () => {
        const times: number[] = [];
        for (const n of numbers) {
          const row = [...document.querySelectorAll<HTMLButtonElement>('.vb-conversation')].find(
            (candidate) => /número (\d+)/.exec(candidate.textContent ?? '')?.[1] === String(n),
          );
          const clicked = performance.now();
          row?.click();
          await until(n);
          times.push(performance.now() - clicked);
        }
        times.sort((a, b) => a - b);
        return Math.round(times[times.length >> 1]);
      })().then(done, (error: Error) => done(error.message));
    }, order)
    .then((result) => {
      if (typeof result === 'string') throw new Error(result);
      return result;
    });
}

async function measure(limit: string | undefined): Promise<{ before: Sizes; after: Sizes; medianMs: number; lost: boolean }> {
  const token = await createTestUser(`trocas-${Date.now()}@vebochat.test`, 'Trocas');
  await control('/__test/delay', { eventMs: 0 });
  await Promise.all(Array.from({ length: conversations }, (_, i) => api('/api/chat', token, { content: [{ type: 'text', text: `Texto longo número ${i + 1}` }] })));
  await control('/__test/delay', { eventMs: 5 });
  const app = await startApp({ env: limit === undefined ? {} : { VEBO_TEST_PAGE_MEMORY_LIMIT_MB: limit } });
  try {
    await signIn(app, token);
    const [web] = webProcesses(appPid(app.env));
    await app.browser.setTimeout({ script: 600_000 });
    const numbers = (count: number, from = 0) => Array.from({ length: count }, (_, i) => ((from + i) % conversations) + 1);
    await switchThrough(app, numbers(conversations));
    const before = await settled(web);
    const medianMs = await switchThrough(app, numbers(switches, 1));
    const after = await settled(web);
    return { before, after, medianMs, lost: app.log().includes('lost its web process') };
  } finally {
    await app.close().catch(() => {});
  }
}

const perSwitch = (before: number, after: number) => (after - before) / switches;
const stopService = await setup();
try {
  const growth = new Map<string, number[]>();
  for (let run = 1; run <= runs; run++) {
    // Alternating the order, so neither setting always runs first.
    for (const [name, limit] of run % 2 ? settings : [...settings].reverse()) {
      const load = loadavg()[0].toFixed(1);
      const { before, after, medianMs, lost } = await measure(limit);
      const line = kinds
        .map((k) => `${k} ${before[k].toFixed(0)} → ${after[k].toFixed(0)} MiB (${perSwitch(before[k], after[k]) >= 0 ? '+' : ''}${perSwitch(before[k], after[k]).toFixed(2)} a switch)`)
        .join(', ');
      console.log(`run ${run}, ${name} (load ${load}): ${line}; a switch ${medianMs} ms (median)${lost ? '; the page was lost' : ''}`);
      growth.set(name, [...(growth.get(name) ?? []), perSwitch(before.rss, after.rss)]);
    }
  }
  const [base, ...others] = settings.map(([name]) => name);
  for (const other of others) {
    const ratios = growth.get(other)!.map((g, i) => (g / growth.get(base)![i]).toFixed(2));
    console.log(`resident growth a switch, ${other} ÷ ${base}, run by run: ${ratios.join(', ')}`);
  }
} finally {
  await stopService();
}
