// Drives the real application through WebKitWebDriver. Each started app gets its own
// HOME and XDG folders; the X display, D-Bus session and keyring come from the caller
// (tests/with-desktop.sh), so the whole run stays off the user's desktop.
import { deepStrictEqual } from 'node:assert';
import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { cpSync, mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import { connect, createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { expect } from 'vitest';
import { remote } from 'webdriverio';
import { doorScript, type Envelope } from './door';

export const repoRoot = resolve(import.meta.dirname, '../..');
export const appBinary = process.env.VEBO_APP_BINARY ?? join(repoRoot, 'build', 'vebochat');
export const identifier = 'com.vebochat.desktop';

type Browser = Awaited<ReturnType<typeof remote>>;

export interface AppSession {
  readonly browser: Browser;
  env: NodeJS.ProcessEnv;
  home: string;
  /** The application-data folder ($XDG_DATA_HOME/<identifier>). */
  dataDir: string;
  /** What the app wrote on standard error so far. */
  log(): string;
  /** Calls a command through the page's script bridge; resolves the raw envelope. */
  bridge(cmd: string, args?: Record<string, unknown>): Promise<Envelope>;
  /** Opens a new WebDriver session on the same running app (started with `attached`). */
  reconnect(): Promise<void>;
  /** Starts the program again with these arguments, as a second launch would. */
  launchAgain(args: string[]): Promise<number | null>;
  close(): Promise<void>;
}

export type { Envelope };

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

/** Polls `ready` until it holds, failing early when `child` has exited. */
async function waitUntilReady(ready: () => Promise<boolean>, child: ChildProcess, what: string, timeoutMs = 15_000): Promise<void> {
  const start = Date.now();
  while (Date.now() - start < timeoutMs) {
    if (child.exitCode !== null) throw new Error(`${what}: the process exited with ${child.exitCode}`);
    if (await ready()) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`${what}: timed out`);
}

const driverAnswers = (port: number) => () =>
  fetch(`http://127.0.0.1:${port}/status`).then(
    (res) => res.ok,
    () => false,
  );

const portAccepts = (port: number) => () =>
  new Promise<boolean>((done) => {
    const socket = connect(port, '127.0.0.1');
    socket.once('connect', () => (socket.destroy(), done(true)));
    socket.once('error', () => done(false));
  });

function busCall(env: NodeJS.ProcessEnv, method: string, arg: string): string {
  const out = spawnSync(
    'gdbus',
    ['call', '--session', '--dest', 'org.freedesktop.DBus', '--object-path', '/org/freedesktop/DBus', '--method', `org.freedesktop.DBus.${method}`, arg],
    { env, encoding: 'utf8' },
  );
  return out.stdout ?? '';
}

/** Whether an instance of the app owns its name on the session bus. */
export function instanceRunning(env: NodeJS.ProcessEnv): boolean {
  return busCall(env, 'NameHasOwner', identifier).includes('true');
}

/** The process id of the running instance; throws when none runs. */
export function appPid(env: NodeJS.ProcessEnv): number {
  const pid = instancePid(env);
  if (pid === undefined) throw new Error('no running instance');
  return pid;
}

/** The process id of the running instance, if any. */
export function instancePid(env: NodeJS.ProcessEnv): number | undefined {
  const pid = /uint32 (\d+)/.exec(busCall(env, 'GetConnectionUnixProcessID', identifier))?.[1];
  return pid ? Number(pid) : undefined;
}

/**
 * Waits until no instance owns the application's bus name, killing a straggler: the
 * next test's app would otherwise hand its launch to this one and exit.
 */
export async function endInstance(env: NodeJS.ProcessEnv): Promise<void> {
  for (let i = 0; i < 50; i++) {
    if (!instanceRunning(env)) return;
    if (i === 20) {
      const pid = instancePid(env);
      if (pid) process.kill(pid, 'SIGKILL');
    }
    await new Promise((r) => setTimeout(r, 100));
  }
}

interface Driver {
  process: ChildProcess;
  browser: Browser;
}

/** Starts WebKitWebDriver and opens a session; `driverArgs` and `browserOptions` say which app it drives. */
async function openSession(env: NodeJS.ProcessEnv, driverArgs: string[], browserOptions: object, log: (text: string) => void): Promise<Driver> {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, ...driverArgs], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let driverLog = '';
  driver.stderr?.on('data', (chunk: Buffer) => {
    driverLog += chunk;
    log(String(chunk));
  });
  await waitUntilReady(driverAnswers(port), driver, 'WebKitWebDriver did not start');
  try {
    const browser = await remote({
      hostname: '127.0.0.1',
      port,
      logLevel: 'error',
      connectionRetryCount: 0,
      // What a wait that names no limit of its own waits for (and how long an element command waits
      // for its element to show): a loaded machine may take seconds for a render or a request.
      waitforTimeout: settleMs,
      capabilities: {
        // @ts-expect-error vendor capability
        'webkitgtk:browserOptions': browserOptions,
      },
    });
    return { process: driver, browser };
  } catch (error) {
    driver.kill('SIGKILL');
    throw new Error(`could not open a WebDriver session: ${String(error)}\n${driverLog}`);
  }
}

export interface StartOptions {
  prepare?: (dataDir: string, home: string) => void;
  env?: NodeJS.ProcessEnv;
  /**
   * Starts the app here, with WebKit's inspector server, and drives it through a driver
   * attached to that server, so `reconnect` can open a new session on the same running
   * app (WebKit ends a session whose page crashed).
   */
  attached?: boolean;
  /** Another build of the app, for side-by-side measurements. */
  binary?: string;
}

export async function startApp(options: StartOptions = {}): Promise<AppSession> {
  const { home, env: baseEnv, dataDir } = privateHome();
  const env = { ...baseEnv, ...options.env };
  options.prepare?.(dataDir, home);
  let appLog = '';
  const log = (text: string) => (appLog += text);
  const binary = options.binary ?? appBinary;

  let appProcess: ChildProcess | undefined;
  let connectDriver: () => Promise<Driver>;
  if (options.attached) {
    const inspector = await freePort();
    const child = spawn(binary, ['--automation'], {
      env: { ...env, WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspector}` },
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    appProcess = child;
    child.stderr?.on('data', (chunk: Buffer) => log(String(chunk)));
    await waitUntilReady(portAccepts(inspector), child, 'the app never opened its inspector port');
    connectDriver = () => openSession(env, [`--target=127.0.0.1:${inspector}`], {}, () => {});
  } else {
    connectDriver = () => openSession(env, [], { binary, args: ['--automation'] }, log);
  }
  let driver = await connectDriver();
  const ready = async () => {
    const { browser } = driver;
    // The app's own page, loaded: under load the driver can attach while the view still shows its
    // blank first document, and what a test does there is lost when the app's page replaces it.
    await browser.waitUntil(
      async () => await browser.execute(() => location.href.startsWith('vebochat://localhost/') && document.readyState === 'complete'),
      { timeout: 15_000 },
    );
  };
  await ready();

  const session: AppSession = {
    get browser() {
      return driver.browser;
    },
    env,
    home,
    dataDir,
    log: () => appLog,
    bridge: (cmd, args = {}) => driver.browser.executeAsync(doorScript, cmd, args) as Promise<Envelope>,
    reconnect: async () => {
      if (!appProcess) throw new Error('reconnect needs an app started with { attached: true }');
      driver.process.kill('SIGTERM');
      driver = await connectDriver();
      await ready();
    },
    launchAgain: (args) =>
      new Promise((done) => {
        const child = spawn(appBinary, args, { env, stdio: 'ignore' });
        child.on('exit', (code) => done(code));
      }),
    close: async () => {
      try {
        await driver.browser.deleteSession();
      } catch {
        /* the app may already be gone */
      }
      driver.process.kill('SIGTERM');
      appProcess?.kill('SIGTERM');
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

/** How long a condition may take to hold on a loaded machine, unless a wait says otherwise. */
export const settleMs = 20_000;

const isStale = (error: unknown) => error instanceof Error && /stale element/i.test(`${error.name} ${error.message}`);

/** What `onElement` acts on: a CSS selector, or a look-up of the element (chained finds). */
export type ElementLookUp = string | ((browser: Browser) => ChainablePromiseElement);
type ChainablePromiseElement = ReturnType<Browser['$']>;

/**
 * Looks the element up afresh and runs `act` on it. The page may replace an element between the
 * look-up and the act (a React re-render, a re-keyed list, a status line that changes): WebDriver
 * then answers "stale element reference", and the look-up and the act run again, until `timeout`.
 * WebDriver's own client looks a stale element up again only once, which a busy page outruns.
 */
export async function onElement<T>(browser: Browser, find: ElementLookUp, act: (element: WebdriverIO.Element) => Promise<T>, timeout = settleMs): Promise<T> {
  const start = Date.now();
  for (;;) {
    try {
      const element = await (typeof find === 'string' ? browser.$(find) : find(browser)).getElement();
      return await act(element);
    } catch (error) {
      if (!isStale(error) || Date.now() - start > timeout) throw error;
    }
    await new Promise((r) => setTimeout(r, 100));
  }
}

/**
 * Types `text` into the field that `selector` names, as a user's keys would, once the field takes
 * input, and waits until the field holds it: a field the page replaced while the keys went in (a
 * screen that mounts its composer again) is typed into again.
 */
export async function fillField(browser: Browser, selector: string, text: string, timeout = settleMs): Promise<void> {
  const fieldHolds = (wanted: string | null) =>
    browser.execute(
      (s: string, t: string | null) => {
        const field = document.querySelector<HTMLInputElement>(s);
        return !!field && !field.disabled && (t === null || field.value === t);
      },
      selector,
      wanted,
    );
  let typed = false;
  await browser
    .waitUntil(
      async () => {
        if (typed && (await fieldHolds(text))) return true;
        if (!(await fieldHolds(null))) return false;
        await onElement(browser, selector, (field) => field.setValue(text), timeout);
        typed = true;
        return fieldHolds(text);
      },
      { timeout, interval: 100 },
    )
    .catch(async (error: Error) => {
      const value = await browser.execute((s: string) => document.querySelector<HTMLInputElement>(s)?.value ?? null, selector);
      throw new Error(`${selector} did not take "${text}" (it holds ${JSON.stringify(value)}): ${error.message}`);
    });
}

/**
 * Polls `read` until the assertion chained on it holds, within `timeout`: for a state the page
 * reaches a render or a request after the one a test waited for.
 */
export const eventually = <T>(read: () => Promise<T>, timeout = settleMs) => expect.poll(read, { timeout, interval: 100 });

/** Waits until the chat screen shows its composer. */
export async function waitForComposer(app: AppSession): Promise<void> {
  await app.browser.waitUntil(async () => app.browser.execute(() => !!document.querySelector('.vb-composer-input')), {
    timeout: 40_000,
    interval: 100,
    timeoutMsg: 'the chat screen did not show',
  });
}

/** Loads the page again and waits until the new document has replaced the old one and loaded:
 *  what a test finds next is the reloaded page's, not the one about to go. */
export async function reloadPage(app: AppSession, timeout = 15_000): Promise<void> {
  await app.browser.execute(() => {
    (window as unknown as { vbAntesDeRecarregar?: boolean }).vbAntesDeRecarregar = true;
    location.reload();
  });
  await app.browser.waitUntil(
    async () =>
      app.browser.execute(
        () => !(window as unknown as { vbAntesDeRecarregar?: boolean }).vbAntesDeRecarregar && document.readyState === 'complete',
      ),
    { timeout, timeoutMsg: 'the page did not load again' },
  );
}

/** Stores `token` as the app's sign-in, reloads the page and waits for the chat screen. */
export async function signIn(app: AppSession, token: string): Promise<void> {
  deepStrictEqual(await app.bridge('token_set', { token }), { ok: null });
  await reloadPage(app, 40_000);
  await waitForComposer(app);
}
