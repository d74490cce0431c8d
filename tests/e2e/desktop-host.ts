// The desktop around the app in end-to-end tests: its X windows as xdotool sees and drives
// them, a panel that shows indicator icons, and the app started on its own (not by the
// WebDriver) so that its exit status can be read.
import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { once } from 'node:events';
import { join } from 'node:path';
import { appBinary, endInstance, instancePid, privateHome, repoRoot } from './harness';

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

/** Runs xdotool with these arguments; answers what it printed. */
export function xdotool(...args: string[]): string {
  const run = spawnSync('xdotool', args, { encoding: 'utf8', timeout: 20_000 });
  if (run.status !== 0) throw new Error(`xdotool ${args.join(' ')}: ${run.stderr || run.status}`);
  return run.stdout.trim();
}

/** The X window of process `pid` titled VeboChat, once it shows. */
function findMainWindow(pid: number): string {
  for (let attempt = 1; ; attempt++) {
    try {
      return xdotool('search', '--sync', '--all', '--onlyvisible', '--pid', String(pid), '--name', '^VeboChat$').split('\n')[0];
    } catch (error) {
      // A window that closes while xdotool walks the tree (a menu, a tooltip) fails the search.
      if (attempt >= 5 || !String(error).includes('BadWindow')) throw error;
    }
  }
}

/** The X window of the running instance's main window. */
export function mainWindowOf(env: NodeJS.ProcessEnv): string {
  const pid = instancePid(env);
  if (!pid) throw new Error('no running instance');
  return findMainWindow(pid);
}

export interface Geometry {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** Where `window` is on the screen and how big it is, in X pixels. */
export function geometry(window: string): Geometry {
  const shell = Object.fromEntries(
    xdotool('getwindowgeometry', '--shell', window)
      .split('\n')
      .map((line) => line.split('=')),
  ) as Record<string, string>;
  return { x: Number(shell.X), y: Number(shell.Y), width: Number(shell.WIDTH), height: Number(shell.HEIGHT) };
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
  try {
    const window = findMainWindow(child.pid!);
    return { child, window, exited, env };
  } catch (error) {
    child.kill('SIGKILL');
    await endInstance(env);
    throw new Error(`the main window never showed: ${String(error)}`);
  }
}

/** Focuses `window` and types `keys` into it, as xdotool names them ("ctrl+q"). */
export function typeInto(window: string, keys: string): void {
  xdotool('windowactivate', '--sync', window, 'key', '--clearmodifiers', keys);
}
