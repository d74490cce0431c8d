// Drives the real application through WebKitWebDriver. Each started app gets its own
// HOME and XDG folders; the X display, D-Bus session and keyring come from the caller
// (tests/with-desktop.sh), so the whole run stays off the user's desktop.
import { deepStrictEqual } from 'node:assert';
import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { cpSync, mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { remote } from 'webdriverio';

export const repoRoot = resolve(import.meta.dirname, '../..');
export const appBinary = process.env.VEBO_APP_BINARY ?? join(repoRoot, 'build', 'vebochat');
export const identifier = 'com.vebochat.desktop';

type Browser = Awaited<ReturnType<typeof remote>>;

export interface AppSession {
  browser: Browser;
  env: NodeJS.ProcessEnv;
  home: string;
  /** The application-data folder ($XDG_DATA_HOME/<identifier>). */
  dataDir: string;
  /** Calls a command through the page's script bridge; resolves the raw envelope. */
  bridge(cmd: string, args?: Record<string, unknown>): Promise<Envelope>;
  /** Starts the program again with these arguments, as a second launch would. */
  launchAgain(args: string[]): Promise<number | null>;
  close(): Promise<void>;
}

export type Envelope = { ok?: unknown; bytes?: string; err?: string };

export function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      server.close(() => (typeof address === 'object' && address ? done(address.port) : fail(new Error('no port'))));
    });
  });
}

/** A private HOME with XDG folders; `prepare` may put files in place before the start. */
export function privateHome(): { home: string; env: NodeJS.ProcessEnv; dataDir: string } {
  const home = mkdtempSync(join(tmpdir(), 'vebo-e2e-'));
  const xdg = {
    XDG_DATA_HOME: join(home, '.local/share'),
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_CACHE_HOME: join(home, '.cache'),
    XDG_RUNTIME_DIR: join(home, 'run'),
  };
  for (const dir of Object.values(xdg)) mkdirSync(dir, { recursive: true, mode: 0o700 });
  const env = { ...process.env, HOME: home, ...xdg, NO_AT_BRIDGE: '1', GTK_A11Y: 'none', GTK_USE_PORTAL: '0', MESA_SHADER_CACHE_DISABLE: 'true' };
  return { home, env, dataDir: join(xdg.XDG_DATA_HOME, identifier) };
}

async function waitForPort(port: number, child: ChildProcess, timeoutMs = 15_000): Promise<void> {
  const start = Date.now();
  while (Date.now() - start < timeoutMs) {
    if (child.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${child.exitCode}`);
    try {
      const res = await fetch(`http://127.0.0.1:${port}/status`);
      if (res.ok) return;
    } catch {
      /* not listening yet */
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('WebKitWebDriver did not start');
}

function busCall(env: NodeJS.ProcessEnv, method: string, arg: string): string {
  const out = spawnSync(
    'gdbus',
    ['call', '--session', '--dest', 'org.freedesktop.DBus', '--object-path', '/org/freedesktop/DBus', '--method', `org.freedesktop.DBus.${method}`, arg],
    { env, encoding: 'utf8' },
  );
  return out.stdout ?? '';
}

/**
 * Waits until no instance owns the application's bus name, killing a straggler: the
 * next test's app would otherwise hand its launch to this one and exit.
 */
export async function endInstance(env: NodeJS.ProcessEnv): Promise<void> {
  for (let i = 0; i < 50; i++) {
    if (!busCall(env, 'NameHasOwner', identifier).includes('true')) return;
    if (i === 20) {
      const pid = /uint32 (\d+)/.exec(busCall(env, 'GetConnectionUnixProcessID', identifier))?.[1];
      if (pid) process.kill(Number(pid), 'SIGKILL');
    }
    await new Promise((r) => setTimeout(r, 100));
  }
}

export async function startApp(options: { prepare?: (dataDir: string, home: string) => void; env?: NodeJS.ProcessEnv } = {}): Promise<AppSession> {
  const { home, env: baseEnv, dataDir } = privateHome();
  const env = { ...baseEnv, ...options.env };
  options.prepare?.(dataDir, home);
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let driverLog = '';
  driver.stderr?.on('data', (chunk) => (driverLog += chunk));
  await waitForPort(port, driver);
  let browser: Browser;
  try {
    browser = await remote({
      hostname: '127.0.0.1',
      port,
      logLevel: 'error',
      connectionRetryCount: 0,
      capabilities: {
        // @ts-expect-error vendor capability
        'webkitgtk:browserOptions': { binary: appBinary, args: ['--automation'] },
      },
    });
  } catch (error) {
    driver.kill('SIGKILL');
    throw new Error(`could not open a WebDriver session: ${String(error)}\n${driverLog}`);
  }
  await browser.waitUntil(async () => (await browser.execute(() => document.readyState)) === 'complete', { timeout: 15_000 });

  const session: AppSession = {
    browser,
    env,
    home,
    dataDir,
    bridge: (cmd, args = {}) =>
      browser.executeAsync(
        (c: string, a: Record<string, unknown>, done: (v: Envelope) => void) => {
          const handler = (window as unknown as { webkit: { messageHandlers: { vebo: { postMessage(m: unknown): Promise<Envelope | string> } } } })
            .webkit.messageHandlers.vebo;
          handler.postMessage({ cmd: c, args: a }).then(
            (r) => done(typeof r === 'string' ? (JSON.parse(r) as Envelope) : r),
            (e: unknown) => done({ err: `rejected: ${String(e)}` }),
          );
        },
        cmd,
        args,
      ),
    launchAgain: (args) =>
      new Promise((done) => {
        const child = spawn(appBinary, args, { env, stdio: 'ignore' });
        child.on('exit', (code) => done(code));
      }),
    close: async () => {
      try {
        await browser.deleteSession();
      } catch {
        /* the app may already be gone */
      }
      driver.kill('SIGTERM');
      await endInstance(env);
      // Best effort: a web process that outlives the app may still be writing its caches.
      // tests/with-desktop.sh removes its whole scratch folder (TMPDIR) after the run anyway.
      try {
        rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
      } catch {
        /* left for the run's scratch clean-up */
      }
    },
  };
  return session;
}

/**
 * Quits the app, so that the web view writes its storage out, and starts it again on a copy of the
 * same application data (the credential stays in the session keyring).
 */
export async function restartApp(app: AppSession): Promise<AppSession> {
  const saved = mkdtempSync(join(tmpdir(), 'vebo-e2e-data-'));
  await app.browser.deleteSession().catch(() => {});
  await endInstance(app.env);
  cpSync(app.dataDir, saved, { recursive: true });
  await app.close();
  try {
    return await startApp({ prepare: (dataDir) => cpSync(saved, dataDir, { recursive: true }) });
  } finally {
    rmSync(saved, { recursive: true, force: true });
  }
}

/** The stand-in service the app talks to during the run. */
export const serviceUrl = 'http://127.0.0.1:3100';

/** Posts to one of the stand-in service's `/__test/` controls; answers its JSON reply (null for 204). */
export async function control(path: string, body: unknown = {}): Promise<unknown> {
  const response = await fetch(`${serviceUrl}${path}`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify(body),
  });
  return response.status === 204 ? null : response.json();
}

/** Creates a user on the stand-in service; answers that user's sign-in token. */
export async function createTestUser(email: string, name: string): Promise<string> {
  return ((await control('/__test/users', { email, name })) as { token: string }).token;
}

/** Waits until the chat screen shows its composer. */
export async function waitForComposer(app: AppSession): Promise<void> {
  await app.browser.waitUntil(async () => app.browser.execute(() => !!document.querySelector('.vb-composer-input')), {
    timeout: 40_000,
    interval: 100,
    timeoutMsg: 'the chat screen did not show',
  });
}

/** Stores `token` as the app's sign-in, reloads the page and waits for the chat screen. */
export async function signIn(app: AppSession, token: string): Promise<void> {
  deepStrictEqual(await app.bridge('token_set', { token }), { ok: null });
  await app.browser.execute(() => location.reload());
  await waitForComposer(app);
}
