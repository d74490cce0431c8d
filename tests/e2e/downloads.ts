// Files the application saves through the desktop's save dialog, in a test: the downloads and
// documents folders of the private HOME, the dialog answered as a user pressing Enter would, and
// the saved text.
import { spawnSync } from 'node:child_process';
import { appendFileSync, existsSync, mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { settleMs, type AppSession } from './harness';

// A user folder of the private HOME, made and named as the desktop's user folders name it.
function userFolder(home: string, key: string, name: string): string {
  const folder = join(home, name);
  mkdirSync(join(home, '.config'), { recursive: true });
  appendFileSync(join(home, '.config', 'user-dirs.dirs'), `XDG_${key}_DIR="$HOME/${name}"\n`);
  mkdirSync(folder, { recursive: true });
  return folder;
}

export const downloadsFolder = (home: string) => userFolder(home, 'DOWNLOAD', 'Transferências');
export const documentsFolder = (home: string) => userFolder(home, 'DOCUMENTS', 'Documentos');

export function activeWindowName(app: AppSession): string {
  const out = spawnSync('xdotool', ['getactivewindow', 'getwindowname'], { env: app.env, encoding: 'utf8' });
  return out.status === 0 ? out.stdout.trim() : '';
}

// Runs `open`, which opens one of the desktop's dialogs, and waits until that dialog holds the
// keyboard, so that keys typed next reach it and not the main window.
export async function openDialog(app: AppSession, open: () => Promise<unknown>): Promise<void> {
  const main = activeWindowName(app);
  await open();
  await app.browser.waitUntil(async () => ![main, ''].includes(activeWindowName(app)), { timeout: settleMs, timeoutMsg: 'no dialog took the keyboard' });
}

// Runs `save`, which opens the desktop's save dialog, and answers the dialog with the name it
// proposes, as a user pressing Enter would. Enter goes only to a window other than the main one.
// Answers the dialog's title.
export async function saveThroughDialog(app: AppSession, file: string, save: () => Promise<unknown>): Promise<string> {
  const main = activeWindowName(app);
  let title = '';
  await save();
  await app.browser.waitUntil(
    async () => {
      if (existsSync(file)) return true;
      const active = activeWindowName(app);
      if (active !== main) {
        if (active !== '') title = active;
        spawnSync('xdotool', ['key', '--clearmodifiers', 'Return'], { env: app.env });
      }
      await new Promise((done) => setTimeout(done, 300));
      return existsSync(file);
    },
    { timeout: 20_000, interval: 300, timeoutMsg: `nothing was saved at ${file}` },
  );
  return title;
}

// The file exists once the write began; wait until it holds something.
export async function savedText(file: string): Promise<string> {
  for (const start = Date.now(); Date.now() - start < settleMs; ) {
    const text = readFileSync(file, 'utf8');
    if (text !== '') return text;
    await new Promise((done) => setTimeout(done, 100));
  }
  return readFileSync(file, 'utf8');
}
