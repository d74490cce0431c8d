// The desktop around the app in end-to-end tests: a panel that shows indicator icons, and
// the app started on its own (not by the WebDriver) so that its exit status can be read.
import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { once } from 'node:events';
import { join } from 'node:path';
import { appBinary, endInstance, privateHome, repoRoot } from './harness';

/** Registers a StatusNotifier watcher with a host on the session bus; answers how to stop it. */
export async function startIndicatorHost(env: NodeJS.ProcessEnv): Promise<() => Promise<void>> {
  const host = spawn(join(repoRoot, 'tests/support/status-notifier-host.py'), [], { env, stdio: ['ignore', 'pipe', 'inherit'] });
  await new Promise<void>((ready, fail) => {
    host.stdout?.on('data', (chunk) => String(chunk).includes('ready') && ready());
    host.once('exit', (code) => fail(new Error(`the indicator host ended with ${code}`)));
  });
  return async () => {
    host.kill();
    if (host.exitCode === null) await once(host, 'exit');
  };
}

export interface OwnApp {
  child: ChildProcess;
  /** The X window id of its main window. */
  window: string;
  exited: Promise<number | null>;
  env: NodeJS.ProcessEnv;
}

/** Starts the app with a private HOME and waits until its main window is on screen. */
export async function launchOnItsOwn(): Promise<OwnApp> {
  const { env } = privateHome();
  const child = spawn(appBinary, [], { env, stdio: 'ignore' });
  const exited = once(child, 'exit').then(([code]) => code as number | null);
  const found = spawnSync('xdotool', ['search', '--sync', '--all', '--onlyvisible', '--pid', String(child.pid), '--name', '^VeboChat$'], {
    encoding: 'utf8',
    timeout: 20_000,
  });
  const window = found.stdout?.trim().split('\n')[0] ?? '';
  if (!window) {
    child.kill('SIGKILL');
    await endInstance(env);
    throw new Error(`the main window never showed: ${found.stderr ?? ''}`);
  }
  return { child, window, exited, env };
}

/** Focuses `window` and types `keys` into it, as xdotool names them ("ctrl+q"). */
export function typeInto(window: string, keys: string): void {
  spawnSync('xdotool', ['windowactivate', '--sync', window, 'key', '--clearmodifiers', keys], { timeout: 10_000 });
}
