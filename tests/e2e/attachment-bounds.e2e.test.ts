// A message's attachments that the service serves far larger than the page should read: a
// "PNG" of 2 GB with no declared length and a "PDF" declared as 100 MB, past what the page reads
// of either. In the real app each shows a notice in its place, the web processes grow by at most
// 300 MB (the native side reads such files within the bound, so the rest never reaches the
// page) and the page answers afterwards; an ordinary image and PDF of the same message still
// show, and so does a PDF of 60 MB, just within what the page reads to open one. Saved, each
// reaches the disk whole through the native side while the page grows by at most 100 MB.
import { spawnSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { downloadsFolder, openDialog } from './downloads';
import { appPid, control, createTestUser, serviceUrl, signIn, startApp, type AppSession } from './harness';
import { pageChecks } from './page-checks';
import { upload } from './service-files';
import { pssMiB, webProcesses } from './web-process';

const mb = 1024 * 1024;

// A 1×1 PNG.
const png = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
);

describe('attachments the service serves larger than the page reads', () => {
  let app: AppSession;
  let big = '';
  let downloads = '';
  const { page, until, click } = pageChecks(() => app);
  const web = () => webProcesses(appPid(app.env));
  const total = () => web().reduce((sum, pid) => sum + pssMiB(pid), 0);

  beforeAll(async () => {
    const token = await createTestUser(`anexos-${Date.now()}@vebochat.test`, 'Anexos');
    big = await upload(token, 'grande.png', 'image/png', png);
    const pdf = await upload(token, 'grande.pdf', 'application/pdf', '%PDF-1.4 grande');
    const smallImage = await upload(token, 'pequena.png', 'image/png', png);
    const smallPdf = await upload(token, 'pequeno.pdf', 'application/pdf', '%PDF-1.4 pequeno');
    const mediumPdf = await upload(token, 'medio.pdf', 'application/pdf', '%PDF-1.4 medio');
    await control(`/__test/files/${big}/padding`, { bytes: 2048 * mb, undeclared: true });
    await control(`/__test/files/${pdf}/padding`, { bytes: 100 * mb });
    await control(`/__test/files/${mediumPdf}/padding`, { bytes: 60 * mb });
    const image = (fileId: string) => ({ type: 'image', mediaType: 'image/png', source: { kind: 'file', fileId } });
    const file = (fileId: string, fileName: string) => ({ type: 'file', fileId, fileName, mediaType: 'application/pdf' });
    await (
      await fetch(`${serviceUrl}/api/chat`, {
        method: 'POST',
        headers: { 'content-type': 'application/json', authorization: `Bearer ${token}` },
        body: JSON.stringify({
          content: [
            { type: 'text', text: 'Anexos grandes' },
            image(big),
            file(pdf, 'grande.pdf'),
            image(smallImage),
            file(smallPdf, 'pequeno.pdf'),
            file(mediumPdf, 'medio.pdf'),
          ],
          attachmentIds: [big, pdf, smallImage, smallPdf, mediumPdf],
        }),
      })
    ).text();
    app = await startApp({ prepare: (_data, home) => (downloads = downloadsFolder(home)) });
    await signIn(app, token);
  });
  afterAll(async () => {
    await app?.close();
  });

  it('shows a notice for each within the memory bound, and still shows the ordinary ones', { timeout: 120_000 }, async () => {
    const start = total();
    let peak = start;
    const sampler = setInterval(() => (peak = Math.max(peak, total())), 100);
    try {
      await click('the conversation', '.vb-conversation-title', 'Anexos grandes');
      // Both images are named "Imagem.png": the large one comes first.
      const thumb = (n: number) => `document.querySelectorAll('.vb-msg-user .vb-image-thumb')[${n}]`;
      await until('the image notice', `${thumb(0)}?.querySelector('.vb-imagem-recusada')?.textContent.includes('Esta imagem é grande demais para mostrar (mais de 32 MB).')`, 60_000);
      await until('the ordinary image', `${thumb(1)}?.querySelector('img')?.naturalWidth === 1`);

      await click('the large PDF', 'button', 'Abrir grande.pdf');
      await until(
        'the document notice',
        `document.querySelector('[role="dialog"] .vb-attachment-failed')?.textContent.includes('Este ficheiro é grande demais para abrir aqui (mais de 64 MB). Descarrega-o para o guardar.')`,
      );
      expect(await page<string[]>(`[...document.querySelectorAll('[role="dialog"] .vb-attachment-failed button')].map((b) => b.textContent.trim())`)).toEqual(['Descarregar']);
      await app.browser.keys('Escape');
      await until('the viewer closed', `!document.querySelector('[role="dialog"]')`);

      await click('the ordinary PDF', 'button', 'Abrir pequeno.pdf');
      await until('the ordinary PDF', `[...document.querySelectorAll('[role="dialog"] a')].some((a) => a.textContent === 'Abrir PDF')`);
      await app.browser.keys('Escape');
      await until('the viewer closed', `!document.querySelector('[role="dialog"]')`);
      const refused = Math.max(peak, total()) - start;

      const beforeMedium = total();
      peak = beforeMedium;
      await click('the PDF of 60 MB', 'button', 'Abrir medio.pdf');
      await until('the PDF of 60 MB', `[...document.querySelectorAll('[role="dialog"] a')].some((a) => a.textContent === 'Abrir PDF')`, 60_000);
      expect(await page<number>('1 + 1')).toBe(2);
      const medium = Math.max(peak, total()) - beforeMedium;
      const growth = Math.max(peak, total()) - start;
      console.log(`web processes' PSS: +${Math.round(refused)} MiB up to the notices, +${Math.round(medium)} MiB more opening the PDF of 60 MB, +${Math.round(growth)} MiB in all`);
      expect(refused).toBeLessThan(300);
      expect(growth).toBeLessThan(300);
    } finally {
      clearInterval(sampler);
    }
  });

  // Saved from the notice's "Descarregar": the save dialog answered with the name it proposes,
  // then the file lands whole (it appears only once complete, renamed into place).
  async function saveFromNotice(what: string, button: string, file: string, bytes: number) {
    await openDialog(app, () => click(`"Descarregar" on ${what}`, button, 'Descarregar'));
    spawnSync('xdotool', ['key', '--clearmodifiers', 'Return'], { env: app.env });
    const path = join(downloads, file);
    await app.browser.waitUntil(async () => existsSync(path), { timeout: 120_000, interval: 200, timeoutMsg: `${file} was not saved` });
    expect(statSync(path).size).toBe(bytes);
    return path;
  }

  it('saves each refused file whole without reading it in the page', { timeout: 300_000 }, async () => {
    const image = 300 * mb;
    await control(`/__test/files/${big}/padding`, { bytes: image, undeclared: true });
    const native = () => pssMiB(appPid(app.env));
    const start = total();
    const nativeStart = native();
    let peak = start;
    let nativePeak = nativeStart;
    const sampler = setInterval(() => {
      peak = Math.max(peak, total());
      nativePeak = Math.max(nativePeak, native());
    }, 100);
    try {
      await click('the large image', '.vb-msg-user .vb-attachment-open', 'Abrir Imagem.png');
      await until('the image notice in the viewer', `document.querySelector('[role="dialog"] .vb-imagem-recusada button')`);
      const saved = await saveFromNotice('the image', '[role="dialog"] .vb-imagem-recusada button', 'Imagem.png', image);
      expect(readFileSync(saved).subarray(0, png.length).equals(png)).toBe(true);
      await app.browser.keys('Escape');
      await until('the viewer closed', `!document.querySelector('[role="dialog"]')`);

      await click('the large PDF', 'button', 'Abrir grande.pdf');
      await saveFromNotice('the PDF', '[role="dialog"] .vb-attachment-failed button', 'grande.pdf', 100 * mb);
      expect(readdirSync(downloads).sort()).toEqual(['Imagem.png', 'grande.pdf']);
      expect(await page<number>('1 + 1')).toBe(2);
      const growth = Math.max(peak, total()) - start;
      console.log(
        `saving 300 MB and 100 MB: web processes' PSS +${Math.round(growth)} MiB, the app's +${Math.round(nativePeak - nativeStart)} MiB`,
      );
      expect(growth).toBeLessThan(100);
    } finally {
      clearInterval(sampler);
    }
  });
});
