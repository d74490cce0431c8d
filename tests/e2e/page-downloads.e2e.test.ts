// Downloads in the main window: a link with `download` to a file the page made itself is saved
// through the desktop's save dialog, like a browser does; a download of any other address is
// refused, and the page stays on the application.
import { existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { downloadsFolder, saveThroughDialog, savedText } from './downloads';
import { serviceUrl, startApp, type AppSession } from './harness';

// Clicks a link the page makes, as the canvas's "Transferir" does.
function clickLink(app: AppSession, href: string, name: string) {
  return app.browser.execute(
    (h: string, n: string) => {
      const link = document.createElement('a');
      link.href = h;
      link.download = n;
      document.body.append(link);
      link.click();
      link.remove();
    },
    href,
    name,
  );
}

describe('downloads in the main window', () => {
  let app: AppSession;
  let downloads = '';

  beforeAll(async () => {
    app = await startApp({ prepare: (_data, home) => (downloads = downloadsFolder(home)) });
  });
  afterAll(async () => {
    await app?.close();
  });

  it('saves a data: link under its suggested name in the downloads folder', async () => {
    const file = join(downloads, 'notas de teste.txt');
    await saveThroughDialog(app, file, () => clickLink(app, 'data:text/plain;charset=utf-8,ol%C3%A1%20mundo', 'notas de teste.txt'));
    expect(await savedText(file)).toBe('olá mundo');
  });

  it('refuses a download from another origin and stays on the application', async () => {
    const before = readdirSync(downloads).length;
    await clickLink(app, `${serviceUrl}/api/interface/imagens/recusa.svg`, 'recusa.svg');
    await new Promise((done) => setTimeout(done, 1500));
    expect(readdirSync(downloads)).toHaveLength(before);
    expect(existsSync(join(downloads, 'recusa.svg'))).toBe(false);
    expect(await app.browser.execute(() => location.href)).toMatch(/^vebochat:\/\/localhost\//);
  });
});
