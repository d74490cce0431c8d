// A small file system of the test's own (a tmpfs, which needs root) to stand for a disk that
// fills: mounted over an app's data folder at its start, filled to the last byte, taken away.
import { spawnSync } from 'node:child_process';
import { closeSync, mkdirSync, mkdtempSync, openSync, rmSync, writeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { endInstance, startApp, type AppSession } from './harness';

export const run = (command: string, ...args: string[]) => spawnSync(command, args, { encoding: 'utf8' });

export interface SmallDisk {
  folder: string;
  // False where a tmpfs cannot be mounted: the test is then skipped.
  mounted: boolean;
  // Starts the app with its data folder on the small disk, mounted read-only if asked.
  start(readOnly?: boolean): Promise<AppSession>;
  // Ends the app, then takes the small disk away from its HOME before that is removed.
  quit(app: AppSession): Promise<void>;
  fill(): void;
  unfill(): void;
  remove(): void;
}

export function smallDisk(size = '40m'): SmallDisk {
  const folder = mkdtempSync(join(tmpdir(), 'vebo-e2e-small-'));
  const mounted = run('mount', '-t', 'tmpfs', '-o', `size=${size},mode=0700`, 'tmpfs', folder).status === 0;
  const filler = join(folder, 'enchimento');
  return {
    folder,
    mounted,
    start: (readOnly = false) =>
      startApp({
        prepare: (dataDir) => {
          mkdirSync(dataDir, { recursive: true });
          const bound = run('mount', '--bind', folder, dataDir);
          if (bound.status !== 0) throw new Error(`mount --bind: ${bound.stderr}`);
          if (readOnly && run('mount', '-o', 'remount,bind,ro', dataDir).status !== 0) throw new Error('the data folder could not be made read-only');
        },
      }),
    async quit(app) {
      await app.browser.deleteSession().catch(() => {});
      await endInstance(app.env);
      await new Promise((r) => setTimeout(r, 1000));
      run('umount', '-l', app.dataDir);
      await app.close();
    },
    fill() {
      const fd = openSync(filler, 'w');
      for (const blockSize of [1 << 20, 4096, 1]) {
        const block = Buffer.alloc(blockSize, 1);
        try {
          for (;;) writeSync(fd, block);
        } catch (error) {
          if ((error as NodeJS.ErrnoException).code !== 'ENOSPC') throw error;
        }
      }
      closeSync(fd);
    },
    unfill: () => rmSync(filler, { force: true }),
    remove() {
      if (mounted) run('umount', '-l', folder);
      rmSync(folder, { recursive: true, force: true });
    },
  };
}
