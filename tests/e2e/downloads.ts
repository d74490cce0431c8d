// Files the application saves through the desktop's save dialog, in a test: a downloads folder of
// the private HOME, the dialog answered as a user pressing Enter would, and the saved text.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { AppSession } from './harness';

// The private HOME's downloads folder, named as the desktop's user folders name it.
export function downloadsFolder(home: string): string {
  const folder = join(home, 'Transferências');
  mkdirSync(join(home, '.config'), { recursive: true });
  writeFileSync(join(home, '.config', 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Transferências"\n');
  mkdirSync(folder, { recursive: true });
  return folder;
}

export function activeWindowName(app: AppSession): string {
  const out = spawnSync('xdotool', ['getactivewindow', 'getwindowname'], { env: app.env, encoding: 'utf8' });
  return out.status === 0 ? out.stdout.trim() : '';
}

// Runs `save`, which opens the desktop's save dialog, and answers the dialog with the name it
// proposes, as a user pressing Enter would. Enter goes only to a window other than the main one.
export async function saveThroughDialog(app: AppSession, file: string, save: () => Promise<unknown>): Promise<void> {
  const main = activeWindowName(app);
  await save();
  await app.browser.waitUntil(
    async () => {
      if (existsSync(file)) return true;
      const active = activeWindowName(app);
      if (active !== main) spawnSync('xdotool', ['key', '--clearmodifiers', 'Return'], { env: app.env });
      await new Promise((done) => setTimeout(done, 300));
      return existsSync(file);
    },
    { timeout: 20_000, interval: 300, timeoutMsg: `nothing was saved at ${file}` },
  );
}

// The file exists once the write began; wait until it holds something.
export async function savedText(file: string): Promise<string> {
  for (let i = 0; i < 50; i++) {
    const text = readFileSync(file, 'utf8');
    if (text !== '') return text;
    await new Promise((done) => setTimeout(done, 100));
  }
  return readFileSync(file, 'utf8');
}
