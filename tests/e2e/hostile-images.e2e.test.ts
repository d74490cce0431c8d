// Images from a cloud task whose header asks the engine for gigabytes (a PNG of zero rows, a
// JPEG with one component per scan, a GIF with a huge logical screen, a progressive JPEG whose
// coefficients would take the decoder past the bound), in the real app: in the
// gallery, the file preview, the page image of a document's preview and the task's screenshot
// each shows a notice in its place, the web process stays within 300 MB of where it was, and
// the page answers afterwards. Ordinary images still show.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { appOnNewTask } from './cloud-task';
import { appPid, control, type AppSession } from './harness';
import { pageChecks } from './page-checks';
import { readProc, webProcesses } from './web-process';

const rssMiB = (pid: number) => Number(/^VmRSS:\s+(\d+)/m.exec(readProc(`/proc/${pid}/status`))?.[1] ?? 0) / 1024;

// The app's web processes together, sampled every 100 ms: how far they grew past the start.
function watchWebProcesses(app: number) {
  const total = () => webProcesses(app).reduce((sum, pid) => sum + rssMiB(pid), 0);
  const start = total();
  let peak = start;
  const timer = setInterval(() => (peak = Math.max(peak, total())), 100);
  return {
    growthMiB() {
      clearInterval(timer);
      return Math.max(peak, total()) - start;
    },
  };
}

const cases = [
  { kind: 'png-zeros', nome: 'zeros.png', size: '23000 × 23000' },
  { kind: 'jpeg-scans', nome: 'componentes.jpg', size: '23000 × 23000' },
  { kind: 'gif-ecra', nome: 'ecra.gif', size: '16000 × 16000' },
  // Within the pixels' bound, but its coefficients would take the decoder past 300 MB.
  { kind: 'jpeg-progressiva-40mp', nome: 'progressiva.jpg', size: '7900 × 5000' },
];
const noticeOf = (size: string) => `Esta imagem é grande demais para mostrar (${size} píxeis).`;
const docx = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document';

// A 1×1 JPEG, enough to stand for the browser's screenshot.
const screenshot =
  '/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAAMCAgICAgMCAgIDAwMDBAYEBAQEBAgGBgUGCQgKCgkICQkKDA8MCgsOCwkJDRENDg8QEBEQCgwSExIQEw8QEBD/yQALCAABAAEBAREA/8wABgAQEAX/2gAIAQEAAD8A0s8g/9k=';

describe('images whose header asks for gigabytes', () => {
  let app: AppSession;
  let taskId = '';

  const { page, until } = pageChecks(() => app);
  const clickLabelled = (label: string) =>
    until(`a click on "${label}"`, `(() => { const b = document.querySelector(${JSON.stringify(`[aria-label="${label}"]`)}); if (!b || b.disabled) return false; b.click(); return true; })()`);
  const play = (move: Record<string, unknown>) => control(`/__test/work/tasks/${taskId}/script`, move);
  const noticeIn = (selector: string, notice: string) => `document.querySelector(${JSON.stringify(`${selector} .vb-imagem-recusada`)})?.textContent.includes(${JSON.stringify(notice)})`;
  const loaded = (selector: string) => `[...document.querySelectorAll(${JSON.stringify(selector)})].every((i) => i.complete && i.naturalWidth > 0 && i.src.startsWith('blob:')) && document.querySelector(${JSON.stringify(selector)})`;
  const closeDialog = async () => {
    await app.browser.keys('Escape');
    await until('the dialog closed', `!document.querySelector('[role="dialog"]')`);
  };
  // The page still answers a script.
  const answers = async () => {
    expect(await page<number>('1 + 1')).toBe(2);
  };

  beforeAll(async () => {
    ({ app, taskId } = await appOnNewTask('Faz imagens de teste'));
    await play({ task: { status: 'running' }, events: [{ tipo: 'estado', estado: 'running' }] });
  });
  afterAll(async () => {
    await app?.close();
  });

  it('still shows an ordinary image in the gallery and its preview, and an ordinary screenshot', async () => {
    await control(`/__test/work/tasks/${taskId}/files`, { files: [{ nome: 'grafico.png', mime: 'image/png', largura: 320, altura: 180 }] });
    await until('the gallery image', loaded('.vb-galeria-imagem'));
    expect(await page<string>(`getComputedStyle(document.querySelector('.vb-galeria-quadro')).aspectRatio`)).toBe('320 / 180');
    await clickLabelled('Ver grafico.png em ecrã inteiro');
    await until('the preview', loaded('[role="dialog"] img.vb-previa-imagem[alt="grafico.png"]'));
    await closeDialog();
    await play({ task: { screenshot } });
    await until('the thumbnail', loaded('.vb-miniatura img'));
  });

  it.each(cases)('shows a notice for $nome in the gallery and its preview', { timeout: 120_000 }, async ({ kind, nome, size }) => {
    const watch = watchWebProcesses(appPid(app.env));
    await control(`/__test/work/tasks/${taskId}/files`, { files: [{ nome, imagem: kind }] });
    const tile = `[aria-label="Ver ${nome} em ecrã inteiro"]`;
    await until('the notice in the gallery', noticeIn(tile, noticeOf(size)));
    expect(await page<number>(`document.querySelectorAll(${JSON.stringify(`${tile} img`)}).length`)).toBe(0);
    await clickLabelled(`Ver ${nome} em ecrã inteiro`);
    await until('the notice in the preview', noticeIn('[role="dialog"] .vb-previa-conteudo', noticeOf(size)));
    expect(await page<string[]>(`[...document.querySelectorAll('[role="dialog"] .vb-imagem-recusada button')].map((b) => b.textContent.trim())`)).toEqual(['Descarregar']);
    await closeDialog();
    await answers();
    const growth = watch.growthMiB();
    console.log(nome, 'gallery and preview: web process growth', Math.round(growth), 'MiB');
    expect(growth).toBeLessThanOrEqual(300);
  });

  it.each(cases)('shows a notice for $nome as the page image of a document’s preview', { timeout: 120_000 }, async ({ kind, size }) => {
    const nome = `pagina-${kind}.docx`;
    const watch = watchWebProcesses(appPid(app.env));
    await control(`/__test/work/tasks/${taskId}/files`, { files: [{ nome, mime: docx, texto: 'x', paginas: 1, paginaImagem: kind }] });
    await until('the refused thumbnail', `document.querySelector(${JSON.stringify(`[aria-label="Abrir ${nome}"] [role="img"]`)})?.getAttribute('aria-label') === ${JSON.stringify(noticeOf(size))}`);
    await clickLabelled(`Pré-visualizar ${nome}`);
    await until('the notice in the preview', noticeIn('[role="dialog"] .vb-previa-conteudo', noticeOf(size)));
    await closeDialog();
    await answers();
    const growth = watch.growthMiB();
    console.log(nome, 'document page: web process growth', Math.round(growth), 'MiB');
    expect(growth).toBeLessThanOrEqual(300);
  });

  it.each(cases)('shows a notice for $nome as the task’s screenshot', { timeout: 120_000 }, async ({ kind, nome, size }) => {
    const watch = watchWebProcesses(appPid(app.env));
    await play({ capturaImagem: kind });
    await until('the notice in the thumbnail', noticeIn('.vb-miniatura', noticeOf(size)));
    expect(await page<number>(`document.querySelectorAll('.vb-miniatura img').length`)).toBe(0);
    await answers();
    // An ordinary screenshot after it shows again.
    await play({ task: { screenshot } });
    await until('the ordinary thumbnail', loaded('.vb-miniatura img'));
    const growth = watch.growthMiB();
    console.log(nome, 'screenshot: web process growth', Math.round(growth), 'MiB');
    expect(growth).toBeLessThanOrEqual(300);
  });
});
