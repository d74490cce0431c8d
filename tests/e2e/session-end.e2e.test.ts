// The end of the desktop session: right after typing, a stand-in session manager asks the app
// whether the session may end and then ends it, as a real one does, or tells it to quit at once;
// the app ends within about a second, and the draft typed a moment before is all there at the next
// start. The session bus going away ends it as promptly.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { composerValue, endsWithin, noneLeft, typeThenEnd } from './app-exit';
import { appPid, createTestUser, eventually, identifier, repoRoot, restartApp, signIn, startApp, waitForComposer, type AppSession } from './harness';
import { descendants } from './web-process';

interface SessionManager {
  /** The lines it printed so far (one per event). */
  said(): string[];
  /** "end": asks whether the session may end, then ends it; "stop": tells the apps to quit at once. */
  tell(command: 'end' | 'stop'): void;
  stop(): Promise<void>;
}

/** Owns the session manager's name on the test's session bus, before an app starts. */
async function startSessionManager(): Promise<SessionManager> {
  const manager = spawn(join(repoRoot, 'tests/support/session-manager.py'), [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines: string[] = [];
  await new Promise<void>((ready, fail) => {
    manager.stdout?.on('data', (chunk) => {
      lines.push(...String(chunk).split('\n').filter(Boolean));
      if (lines.includes('ready')) ready();
    });
    manager.once('exit', (code) => fail(new Error(`the session manager ended with ${code}`)));
  });
  return {
    said: () => lines,
    tell: (command) => manager.stdin?.write(`${command}\n`),
    stop: async () => {
      manager.kill();
      if (manager.exitCode === null) await once(manager, 'exit');
    },
  };
}

/** A session bus of its own, for one app to lose; answers its address and how to end it. */
async function startPrivateBus(): Promise<{ address: string; end(): void }> {
  const daemon = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const address = await new Promise<string>((done, fail) => {
    daemon.stdout?.once('data', (chunk) => done(String(chunk).trim()));
    daemon.once('exit', (code) => fail(new Error(`dbus-daemon ended with ${code}`)));
  });
  return { address, end: () => daemon.kill('SIGKILL') };
}

// As a real session manager does once every app has answered its query; or at once, with no query.
describe.each([
  { command: 'end', logs: ['the desktop session is ending; the page stores what it holds', 'ended by the desktop session; the page stores what it holds first'] },
  { command: 'stop', logs: ['ended by the desktop session; the page stores what it holds first'] },
] as const)('the session manager told to $command the session 100 ms after the last key', ({ command, logs }) => {
  let manager: SessionManager;
  let app: AppSession;

  beforeAll(async () => {
    manager = await startSessionManager();
    app = await startApp();
    await signIn(app, await createTestUser(`fim-de-sessao-${command}-${Date.now()}@vebochat.test`, 'Sessão'));
  });
  afterAll(async () => {
    await app?.close();
    await manager?.stop();
  });

  it('ends the app within about a second, leaves no process behind, and keeps the whole draft', async () => {
    expect(manager.said()).toContain(`registered ${identifier}`);
    const draft = `escrito ate ao fim da sessao ${command}`;
    const { exitMs, started } = await typeThenEnd(app, draft, () => manager.tell(command));
    console.log(`session ${command}: the app ended ${exitMs} ms after the session manager's word`);
    // About a second (the page's own bound); generous for a busy machine.
    expect(exitMs).toBeLessThan(3_000);
    for (const line of logs) expect(app.log()).toContain(line);
    await noneLeft(started);

    app = await restartApp(app);
    await waitForComposer(app);
    await eventually(() => composerValue(app)).toBe(draft);
  });
});

// The engine's own processes end with the bus (their connections to it end them), taking what
// the page held and what local storage had not yet written: no draft is checked here, only that
// the app itself ends in order.
describe('the session bus going away', () => {
  let app: AppSession;
  let bus: { address: string; end(): void };

  beforeAll(async () => {
    bus = await startPrivateBus();
    app = await startApp({ attached: true, env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });
  });
  afterAll(async () => {
    bus?.end();
    await app?.close();
  });

  it('ends the app within about a second and leaves no process behind', async () => {
    const pid = appPid(app.env);
    const started = descendants(pid);
    bus.end();
    const exitMs = await endsWithin(pid, 10_000);
    console.log(`session bus gone: the app ended ${exitMs} ms after it`);
    expect(exitMs).toBeLessThan(3_000);
    expect(app.log()).toContain('the desktop session ended; quitting');
    await noneLeft(started);
  });
});
