// Helpers of the sign-in end-to-end test: a stand-in system browser that only writes down what
// it was asked to open, the stand-in service's sign-in form, and clicks in the page.
import {
  chmodSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  symlinkSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { AppSession } from './harness';

export const testBrowserName = 'Browser de teste';

// Makes a shell script (`body`, given the URL as $1) the default handler for http and https links
// in this private HOME; answers the script's path, so a test may put another body in its place.
export function installBrowser(home: string, body: string): string {
  const script = join(home, 'browser.sh');
  writeFileSync(script, `#!/bin/sh\n${body}\n`);
  chmodSync(script, 0o755);
  const applications = join(home, '.local/share/applications');
  mkdirSync(applications, { recursive: true });
  writeFileSync(
    join(applications, 'vebo-browser.desktop'),
    [
      '[Desktop Entry]',
      'Type=Application',
      `Name=${testBrowserName}`,
      `Exec=${script} %u`,
      'MimeType=x-scheme-handler/http;x-scheme-handler/https;',
      'NoDisplay=true',
      '',
    ].join('\n'),
  );
  const config = join(home, '.config');
  mkdirSync(config, { recursive: true });
  writeFileSync(
    join(config, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/http=vebo-browser.desktop\nx-scheme-handler/https=vebo-browser.desktop\n',
  );
  return script;
}

// A stand-in system browser that only writes down each URL it is asked to open.
export function captureBrowser(home: string): { opened(): string[] } {
  const log = join(home, 'opened-urls.txt');
  installBrowser(home, `printf '%s\\n' "$1" >> '${log}'`);
  return {
    opened: () => (existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter((line) => line !== '') : []),
  };
}

// Fills in the stand-in service's sign-in page at `url` as a person would, and answers the
// address the service sends the browser to.
export async function followSignIn(url: string, account: { email: string; name: string }): Promise<string> {
  const page = await fetch(url);
  if (!page.ok) throw new Error(`the sign-in page answered ${page.status}`);
  const html = await page.text();
  const form = new URLSearchParams();
  for (const [, name, value] of html.matchAll(/<input type="hidden" name="([^"]+)" value="([^"]*)">/g)) form.set(name, value);
  form.set('email', account.email);
  form.set('name', account.name);
  const action = new URL('/mobile-auth', url);
  const answer = await fetch(action, {
    method: 'POST',
    headers: { 'content-type': 'application/x-www-form-urlencoded' },
    body: form.toString(),
    redirect: 'manual',
  });
  const location = answer.headers.get('location');
  if (answer.status !== 303 || !location) throw new Error(`the sign-in form answered ${answer.status}`);
  return location;
}

// Waits until an element matching `selector` (and holding `text`, when given) is in the page.
export async function waitFor(app: AppSession, selector: string, text = '', timeout = 20_000): Promise<void> {
  try {
    await app.browser.waitUntil(
      async () =>
        app.browser.execute(
          (s: string, t: string) => [...document.querySelectorAll(s)].some((e) => (e.textContent ?? '').includes(t)),
          selector,
          text,
        ),
      { timeout },
    );
  } catch {
    const shown = await pageText(app).catch((error: unknown) => `(the page cannot be read: ${String(error)})`);
    throw new Error(`nothing in the page matches ${selector} "${text}"; the page shows: ${JSON.stringify(shown.slice(0, 400))}`);
  }
}

// Clicks the first element matching `selector` whose text holds `text`.
export async function click(app: AppSession, selector: string, text = ''): Promise<void> {
  await waitFor(app, selector, text);
  await app.browser.execute(
    (s: string, t: string) => {
      [...document.querySelectorAll<HTMLElement>(s)].find((e) => (e.textContent ?? '').includes(t))?.click();
    },
    selector,
    text,
  );
}

export async function pageText(app: AppSession): Promise<string> {
  return app.browser.execute(() => document.body.innerText);
}

// Data folders like the system's but without its applications, so that no program on this
// desktop opens web addresses: the folder to give the app as XDG_DATA_DIRS.
export function dataDirsWithoutBrowsers(): string {
  const share = mkdtempSync(join(tmpdir(), 'vebo-share-'));
  for (const entry of readdirSync('/usr/share')) {
    if (entry !== 'applications') symlinkSync(join('/usr/share', entry), join(share, entry));
  }
  return share;
}
