// Start-up measurement: from the start of the process to the signed-in frame with the
// conversation list shown, against the stand-in service, as a ratio to a bare GTK window with
// a web view showing one line (the foundation benchmark's `--bare-window`), both measured here.
//
//   npm run build && cmake -S . -B build-signin -DVEBO_BUILD_BENCH=ON \
//     && make -C build-signin vebochat foundation_bench -j4
//   VEBO_APP_BINARY=$PWD/build-signin/vebochat VEBO_BARE_WINDOW=$PWD/build-signin/bench/foundation_bench \
//     tests/with-desktop.sh npx tsx tests/e2e/signin-startup.ts [runs]
//
// The app's start is read from /proc (it is launched by the WebDriver), the frame's time from the
// page's "vebo:frame-signed-in" mark; the bare window's from its spawn to its "first paint" line.
import { spawn, spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import setup from './global-setup.ts';
import { appPid, endInstance, privateHome, repoRoot, serviceUrl, startApp, type AppSession } from './harness.ts';

const runs = Number(process.argv[2] ?? 5);
const bareWindow = process.env.VEBO_BARE_WINDOW ?? join(repoRoot, 'build-signin/bench/foundation_bench');
const ticksPerSecond = Number(spawnSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).stdout.trim() || 100);

// When a process started, in ms since the epoch (to the clock tick).
function processStart(pid: number): number {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  const startTicks = Number(fields[19]);
  const uptimeMs = Number(readFileSync('/proc/uptime', 'utf8').split(' ')[0]) * 1000;
  return Date.now() - uptimeMs + (startTicks / ticksPerSecond) * 1000;
}

async function post(path: string, body: unknown, token?: string): Promise<Response> {
  return fetch(`${serviceUrl}${path}`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', ...(token ? { authorization: `Bearer ${token}` } : {}) },
    body: JSON.stringify(body),
  });
}

async function signedInAccount(): Promise<string> {
  const { token } = (await (await post('/__test/users', { email: 'arranque@vebochat.test', name: 'Arranque' })).json()) as { token: string };
  for (const prompt of ['Primeira conversa', 'Segunda conversa', 'Terceira conversa']) {
    await (await post('/api/chat', { content: [{ type: 'text', text: prompt }] }, token)).text();
  }
  return token;
}

async function timeToSignedInFrame(): Promise<number> {
  const app: AppSession = await startApp();
  try {
    const started = processStart(appPid(app.env));
    await app.browser
      .waitUntil(async () => app.browser.execute(() => performance.getEntriesByName('vebo:frame-signed-in').length > 0), {
        timeout: 30_000,
      })
      .catch(async () => {
        const shown = await app.browser.execute(() => document.body.innerText.slice(0, 300));
        throw new Error(`the signed-in frame did not show; the page shows ${JSON.stringify(shown)}`);
      });
    const [shownAt, rows] = await app.browser.execute(() => [
      performance.timeOrigin + performance.getEntriesByName('vebo:frame-signed-in')[0].startTime,
      document.querySelectorAll('.vb-conversation-row').length,
    ]);
    if (rows === 0) throw new Error('the frame showed no conversation list');
    return shownAt - started;
  } finally {
    await app.close().catch(() => {});
  }
}

async function timeToBareWindow(): Promise<number> {
  const { home, env } = privateHome();
  const child = spawn(bareWindow, ['--bare-window'], { env: { ...env, HOME: home }, stdio: ['ignore', 'ignore', 'pipe'] });
  const started = Date.now();
  return new Promise((done, fail) => {
    let seen = '';
    child.stderr.on('data', (chunk) => {
      seen += chunk;
      if (!seen.includes('first paint')) return;
      const ms = Date.now() - started;
      child.kill('SIGTERM');
      done(ms);
    });
    child.on('exit', (code) => fail(new Error(`the bare window exited (${code}) before it painted`)));
  });
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const stopService = await setup();
try {
  const token = await signedInAccount();
  // The keyring of this desktop session keeps the credential for every start below.
  const first = await startApp();
  await first.bridge('token_set', { token });
  await first.close().catch(() => {});
  await endInstance(first.env);

  const app: number[] = [];
  const bare: number[] = [];
  for (let i = 0; i < runs; i++) {
    bare.push(await timeToBareWindow());
    app.push(await timeToSignedInFrame());
  }
  const appMs = median(app);
  const bareMs = median(bare);
  console.log(`signed-in frame with conversations: median ${appMs.toFixed(0)} ms of ${app.map((t) => t.toFixed(0)).join(', ')}`);
  console.log(`bare window first paint:           median ${bareMs.toFixed(0)} ms of ${bare.map((t) => t.toFixed(0)).join(', ')}`);
  console.log(`ratio: ${(appMs / bareMs).toFixed(2)}× (target: at most 2.5×)`);
} finally {
  await stopService();
}
