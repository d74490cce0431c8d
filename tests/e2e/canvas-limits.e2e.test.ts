// The canvas preview against sources whose drawing would hold the app's only page: a 248-byte SVG
// asking for a thousand octaves of noise over 4000 × 4000 (from a reply), an SVG of a million
// elements and 50,000 nested <div> (typed into the editor). Each shows a notice in the preview's
// place, the page keeps answering, the code stays one click away, and an ordinary page still
// previews. The longest pause of the page's timers is printed for docs/performance.md.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { appPid, createTestUser, signIn, startApp, type AppSession } from './harness';
import { pauseWatch } from './page-checks';
import { idle, lastReply, threadPage } from './thread';
import { pssMiB, webProcesses } from './web-process';

const canvas = `document.querySelector('aside.vb-canvas')`;
const notice = `${canvas}?.querySelector('.vb-canvas-previa-recusada:not([hidden])')`;
const frame = `${canvas}?.querySelector('.vb-canvas-previa:not([hidden]) iframe.vb-canvas-previa-quadro')`;

describe('the canvas preview of sources that cost without bound', () => {
  let app: AppSession;
  const { until, page, send } = threadPage(() => app);

  beforeAll(async () => {
    const token = await createTestUser(`canvas-limites-${Date.now()}@vebochat.test`, 'Teste Limites');
    app = await startApp();
    await signIn(app, token);
  });
  afterAll(async () => {
    await app?.close();
  });

  async function openReplyInCanvas(prompt: string): Promise<void> {
    await send(prompt);
    await until(`${idle} && ${lastReply}?.querySelector('button[aria-label="Mais ações"]')`, 'no reply');
    await app.browser.execute(`${lastReply}.querySelector('button[aria-label="Mais ações"]').click()`);
    await app.browser.execute(`[...document.querySelectorAll('.vb-menu-resposta [role="menuitem"]')].find((b) => b.textContent === 'Abrir no Canvas').click()`);
    await until(`${canvas}`, 'the canvas did not open');
  }

  // The longest pause of a 25 ms timer, from the last start on, in ms.
  const { start: startProbe, longest: longestPause } = pauseWatch(() => app, 25);
  const settle = (ms: number) => new Promise((done) => setTimeout(done, ms));

  // Types a source into the editor and shows its preview, in one task, as a paste followed by a
  // click would. The source is built in the page from `build`, an expression, rather than carried
  // through the driver.
  const previewSource = (build: string) =>
    app.browser.execute(`
      const canvasPanel = document.querySelector('aside.vb-canvas');
      canvasPanel.querySelector('button[aria-label="Editar"]').click();
      const text = ${build};
      return new Promise((done) => setTimeout(() => {
        const editor = canvasPanel.querySelector('textarea.vb-canvas-editor');
        Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(editor, text);
        editor.dispatchEvent(new Event('input', { bubbles: true }));
        canvasPanel.querySelector('button[aria-label="Pré-visualizar"]').click();
        done();
      }, 0));
    `);

  it('shows a notice for each source, keeps the page answering, and the code viewable', async () => {
    const [web] = webProcesses(appPid(app.env));
    const before = pssMiB(web);
    const pauses: Record<string, number> = {};

    await startProbe();
    await openReplyInCanvas('Faz um svg com ruído');
    await until(notice, 'the noisy SVG showed no notice', 30_000);
    expect(await page<string>(`${notice}.textContent`)).toBe(
      'Este documento tem um filtro feTurbulence de custo sem limite: pré-visualizá-lo podia bloquear a aplicação. Vê-o em Código ou transfere-o.',
    );
    await settle(2000);
    pauses['SVG of 248 bytes, 1000 octaves of noise'] = await longestPause();

    const sources: [string, string, string][] = [
      ['50,000 nested <div>', `'<div>'.repeat(50000) + 'fundo' + '</div>'.repeat(50000)`, 'tem elementos aninhados em mais de 100 níveis'],
      ['40 CSS blurs over 4000 × 4000', `'<div style="width:4000px;height:4000px;background:linear-gradient(red,blue);filter:' + 'blur(100px) '.repeat(40) + '">x</div>'`, 'usa efeitos CSS de custo sem limite'],
      ['SVG of 1,000,000 elements', `'<svg xmlns="http://www.w3.org/2000/svg">' + '<rect width="2" height="2"/>'.repeat(1000000) + '</svg>'`, 'tem mais de 2 MB'],
    ];
    for (const [name, source, reason] of sources) {
      // Each typed into the editor of a small page, as a paste would put it there.
      await openReplyInCanvas('Faz uma página html pequena');
      await until(frame, 'the small page did not preview', 30_000);
      await startProbe();
      await previewSource(source);
      await until(`${notice}?.textContent.includes(${JSON.stringify(reason)})`, `${name}: no notice`, 30_000);
      await settle(2000);
      pauses[name] = await longestPause();
      // The code is still there to read, drawn a screen at a time, long lines in rows.
      await startProbe();
      await app.browser.execute(`[...${canvas}.querySelectorAll('.vb-canvas-previa-opcao')].find((b) => b.textContent === 'Código').click()`);
      await until(`${canvas}.querySelector('.vb-canvas-codigo:not(.vb-canvas-codigo-oculto) code')?.textContent.length > 0`, `${name}: no code`, 30_000);
      await settle(1000);
      pauses[`${name}, its code`] = await longestPause();
      await app.browser.execute(`[...${canvas}.querySelectorAll('.vb-canvas-previa-opcao')].find((b) => b.textContent === 'Pré-visualização').click()`);
    }

    // The source of one line of 7 MB opens in the editor, which draws only the part in view.
    await startProbe();
    await app.browser.execute(`${canvas}.querySelector('button[aria-label="Editar"]').click()`);
    await until(`${canvas}.querySelector('.vb-canvas-editor .cm-content')`, 'the editor did not open', 30_000);
    await settle(1000);
    pauses['the 7 MB line in the editor'] = await longestPause();
    expect(await page<number>(`${canvas}.querySelector('.cm-content').textContent.length`)).toBeLessThan(100_000);
    await app.browser.execute(`${canvas}.querySelector('button[aria-label="Pré-visualizar"]').click()`);
    await until(notice, 'the notice did not come back');

    console.log('longest pause of the page (ms):', JSON.stringify(pauses), 'web process growth (MiB):', Math.round(pssMiB(web) - before));
    expect(pssMiB(web) - before).toBeLessThan(300);

    // An ordinary page still previews, drawn in the frame.
    await openReplyInCanvas('Faz uma página html pequena');
    await until(frame, 'the ordinary page did not preview', 30_000);
    await app.browser.switchFrame(await app.browser.$('aside.vb-canvas iframe'));
    await app.browser.$('h1').waitForExist({ timeout: 20_000, timeoutMsg: 'the preview shows no page' });
    await app.browser.switchFrame(null);
  }, 300_000);
});
