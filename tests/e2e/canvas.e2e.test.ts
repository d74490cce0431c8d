// The canvas in the real application against the stand-in service: a reply that is one HTML page
// opens in the canvas on its sandboxed preview, is edited and saved as a second version, saved to
// the library, and downloaded to disk through the desktop's save dialog.
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { downloadsFolder, saveThroughDialog, savedText } from './downloads';
import { createTestUser, fillField, onElement, reloadPage, serviceUrl, signIn, startApp, type AppSession } from './harness';
import { elementPixel } from './screenshot';
import { idle, lastReply, threadPage } from './thread';

const canvas = `document.querySelector('aside.vb-canvas')`;
const canvasButton = (label: string) => `${canvas}.querySelector('button[aria-label="${label}"]')`;

describe('the canvas', () => {
  let app: AppSession;
  let downloads = '';
  const { until, page, send } = threadPage(() => app);

  beforeAll(async () => {
    const token = await createTestUser(`canvas-${Date.now()}@vebochat.test`, 'Teste Canvas');
    app = await startApp({ prepare: (_data, home) => (downloads = downloadsFolder(home)) });
    await signIn(app, token);
  });
  afterAll(async () => {
    await app?.close();
  });

  // Asks for a page and opens the reply in the canvas, on its preview.
  async function openPageInCanvas(): Promise<void> {
    await send('Faz uma página html pequena');
    await until(`${idle} && ${lastReply}?.querySelector('button[aria-label="Mais ações"]')`, 'no reply');
    await app.browser.execute(`${lastReply}.querySelector('button[aria-label="Mais ações"]').click()`);
    await app.browser.execute(
      `[...document.querySelectorAll('.vb-menu-resposta [role="menuitem"]')].find((b) => b.textContent === 'Abrir no Canvas').click()`,
    );
    await until(`${canvas}?.querySelector('iframe.vb-canvas-previa-quadro')`, 'no preview');
  }

  it('opens a code reply, edits it into a new version and saves it to the library', async () => {
    await openPageInCanvas();
    const frame = await page<{ sandbox: string | null; referrer: string | null; kind: string }>(`({
      sandbox: ${canvas}.querySelector('iframe').getAttribute('sandbox'),
      referrer: ${canvas}.querySelector('iframe').getAttribute('referrerpolicy'),
      kind: ${canvas}.querySelector('.vb-canvas-kind').textContent,
    })`);
    expect(frame).toEqual({ sandbox: '', referrer: 'no-referrer', kind: 'html' });
    // The frame draws the page it was given, with no script of its own to help.
    await app.browser.switchFrame(await app.browser.$('aside.vb-canvas iframe'));
    await app.browser.$('h1').waitForExist({ timeout: 20_000, timeoutMsg: 'the preview shows no page' });
    expect(await onElement(app.browser, 'h1', (heading) => heading.getText())).toBe('Olá, canvas');
    await app.browser.switchFrame(null);

    await fillField(app.browser, '.vb-canvas-title', 'Página de teste');
    await app.browser.execute(`${canvasButton('Editar')}.click()`);
    // Typed text loses its line breaks on the way in; the field gets the value as an input would.
    const edited = await app.browser.execute(() => {
      const editor = document.querySelector<HTMLTextAreaElement>('.vb-canvas-editor')!;
      const value = editor.value.replace('Olá, canvas', 'Olá, canvas editado');
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')!.set!.call(editor, value);
      editor.dispatchEvent(new Event('input', { bubbles: true }));
      return value;
    });
    await until(`${canvas}.querySelector('.vb-canvas-dirty')`, 'the change was not marked');
    await app.browser.execute(`${canvas}.querySelector('.vb-canvas-save').click()`);
    await until(`${canvas}.querySelector('.vb-canvas-ver-on')?.textContent === 'v2'`, 'no second version');

    await app.browser.execute(`${canvasButton('Guardar na Biblioteca')}.click()`);
    await until(canvasButton('Atualizar na Biblioteca'), 'the library save did not finish');
    const requests = (await (await fetch(`${serviceUrl}/__test/requests?path=/api/artifacts&method=POST`)).json()) as {
      requests: { body: unknown }[];
    };
    expect(requests.requests.map((r) => r.body)).toEqual([
      { title: 'Página de teste', kind: 'code', language: 'html', content: edited },
    ]);
  });

  it('downloads the document to the downloads folder', async () => {
    const file = join(downloads, 'Página de teste.html');
    await saveThroughDialog(app, file, () => app.browser.execute(`${canvasButton('Transferir')}.click()`));
    expect(await savedText(file)).toContain('Olá, canvas editado');
  });

  // A page without a background of its own is drawn on white, as a browser draws it: never on the
  // dark theme's near-black, where its black text could not be read.
  it('shows the preview on white in the dark theme', async () => {
    await app.browser.execute(() => localStorage.setItem('vebochat.desktop-theme', 'dark'));
    await reloadPage(app);
    await until(`document.documentElement.getAttribute('data-theme') === 'dark'`, 'the theme did not turn dark');
    await openPageInCanvas();
    await app.browser.switchFrame(await app.browser.$('aside.vb-canvas iframe'));
    await (await app.browser.$('h1')).waitForExist({ timeout: 20_000, timeoutMsg: 'the preview shows no page' });
    await app.browser.switchFrame(null);
    const size = await page<{ width: number; height: number }>(`${canvas}.querySelector('iframe').getBoundingClientRect().toJSON()`);
    // Below the page's text, where only its background shows.
    const pixel = await elementPixel(app, 'aside.vb-canvas iframe', Math.round(size.width / 2), Math.round(size.height * 0.75));
    expect(pixel).toEqual([255, 255, 255]);
  });
});
