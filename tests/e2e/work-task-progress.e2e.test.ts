// A cloud task's progress in the real application: its steps with their data (search results,
// a page, a command), the site icons the service gives, and the files it made: the gallery, a
// document previewed on its pages and as a PDF, a file downloaded to disk through the save
// dialog and one saved to the library. A preview whose "PDF" is a page with a script never runs:
// it reaches the frame as a PDF. PDFs made to exhaust the previewer (a huge image, slow shadings,
// 64 MiB of noise) end in bounded memory and time, with the page answering throughout.
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { downloadsFolder, saveThroughDialog, savedText } from './downloads';
import { appPid, control, createTestUser, serviceUrl, signIn, startApp, type AppSession } from './harness';
import { descendants, readProc } from './web-process';

const rssMiB = (pid: number) => Number(/^VmRSS:\s+(\d+)/m.exec(readProc(`/proc/${pid}/status`))?.[1] ?? 0) / 1024;

const isDrawer = (pid: number) => ['pdftoppm', 'pdfinfo', 'prlimit'].includes(readProc(`/proc/${pid}/comm`).trim());

// Samples the app's processes every 100 ms: the largest child, all of them together, and how
// many poppler processes ran at once.
function watchProcesses(root: number) {
  const peaks = { child: 0, total: 0, drawers: 0 };
  const sample = () => {
    const below = descendants(root);
    const sizes = below.map(rssMiB);
    peaks.child = Math.max(peaks.child, ...sizes);
    peaks.total = Math.max(peaks.total, rssMiB(root) + sizes.reduce((a, b) => a + b, 0));
    peaks.drawers = Math.max(peaks.drawers, below.filter(isDrawer).length);
  };
  sample();
  const start = { ...peaks };
  const timer = setInterval(sample, 100);
  return {
    start,
    drawersNow: () => descendants(root).filter(isDrawer).length,
    stop() {
      clearInterval(timer);
      sample();
      return peaks;
    },
  };
}

// A 1×1 JPEG, enough to stand for the browser's screenshot.
const screenshot =
  '/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAAMCAgICAgMCAgIDAwMDBAYEBAQEBAgGBgUGCQgKCgkICQkKDA8MCgsOCwkJDRENDg8QEBEQCgwSExIQEw8QEBD/yQALCAABAAEBAREA/8wABgAQEAX/2gAIAQEAAD8A0s8g/9k=';

describe('a cloud task’s progress, files and sources', () => {
  let app: AppSession;
  let token: string;
  let downloads = '';
  let taskId = '';
  const email = `progresso-${Date.now()}@vebochat.test`;

  const page = <T,>(expression: string): Promise<T> => app.browser.execute(`return ${expression}`) as Promise<T>;
  const pageText = () => page<string>(`document.body.innerText.replace(/\\s+/g, ' ').slice(0, 1500)`);
  const until = async (what: string, check: string, timeout = 20_000) => {
    await app.browser
      .waitUntil(async () => (await page<boolean>(`!!(${check})`)) === true, { timeout, interval: 100 })
      .catch(async () => {
        throw new Error(`${what} did not happen; the page shows: ${await pageText()}`);
      });
  };
  const clickLabelled = (label: string) =>
    until(`a click on "${label}"`, `(() => { const b = document.querySelector(${JSON.stringify(`[aria-label="${label}"]`)}); if (!b || b.disabled) return false; b.click(); return true; })()`);
  const play = (move: Record<string, unknown>) => control(`/__test/work/tasks/${taskId}/script`, move);
  // An image has arrived when it has pixels.
  const loaded = (selector: string) => `[...document.querySelectorAll(${JSON.stringify(selector)})].every((i) => i.complete && i.naturalWidth > 0) && document.querySelector(${JSON.stringify(selector)})`;

  beforeAll(async () => {
    token = await createTestUser(email, 'Teste Progresso');
    const response = await fetch(`${serviceUrl}/api/work/tasks`, {
      method: 'POST',
      headers: { authorization: `Bearer ${token}`, 'content-type': 'application/json' },
      body: JSON.stringify({ goal: 'Compara auscultadores e faz um relatório', url: 'https://loja.example', sites: [], brand: 'lirvo', requestId: 'progresso-1', chat: true }),
    });
    taskId = ((await response.json()) as { task: { id: string } }).task.id;
    app = await startApp({ prepare: (_data, home) => (downloads = downloadsFolder(home)) });
    await signIn(app, token);
    await until('the conversation in the sidebar', `(() => { const t = [...document.querySelectorAll('.vb-conversation-title')].find((e) => e.textContent.includes('Compara auscultadores')); t?.click(); return !!t; })()`);
    await until('the task view', `document.querySelector('.vb-msg-assistant .vb-work-task')`);
  });
  afterAll(async () => {
    await app?.close();
  });

  it('shows each step with its data, links only to web addresses, and site icons from the service', async () => {
    await play({
      task: { status: 'running' },
      events: [
        { tipo: 'estado', estado: 'running' },
        { tipo: 'plano', itens: [{ content: 'Pesquisar', status: 'completed' }, { content: 'Comparar', status: 'in_progress' }] },
        {
          tipo: 'ferramenta',
          fase: 'fim',
          nome: 'pesquisar_web',
          rotulo: 'Pesquisei na web',
          dados: {
            tipo: 'pesquisa',
            consulta: 'auscultadores sem fios',
            resultados: [
              { titulo: 'Loja A', url: 'https://www.loja.example/fones' },
              { titulo: 'Sem ícone', url: 'https://sem-icone.example/x' },
              { titulo: 'Armadilha', url: 'javascript:document.title="apanhado"' },
            ],
          },
        },
        { tipo: 'ferramenta', fase: 'fim', nome: 'terminal', rotulo: 'Corri um comando', erro: true, dados: { tipo: 'comando', comando: 'ls -la\npwd', codigo: 2, duracaoMs: 1_250, saida: 'sem permissão' } },
      ],
    });
    await until('the search line', `document.querySelector('.vb-work-passos')?.textContent.includes('Pesquisei na web: «auscultadores sem fios» · 3 resultados')`);
    await until('the plan', `document.querySelector('.vb-work-plano-bloco summary')?.textContent === 'Plano 1/2'`);

    // Shown lines: the task view keeps the last three while running; open every fold.
    await app.browser.execute(() => document.querySelectorAll('.vb-work-passos details').forEach((d) => ((d as HTMLDetailsElement).open = true)));
    expect(await page<string[][]>(`[...document.querySelectorAll('.vb-passo-resultados a')].map((a) => [a.textContent, a.getAttribute('href'), a.rel])`)).toEqual([
      ['Loja A', 'https://www.loja.example/fones', 'noopener noreferrer nofollow'],
      ['Sem ícone', 'https://sem-icone.example/x', 'noopener noreferrer nofollow'],
    ]);
    expect(await page<string>(`[...document.querySelectorAll('.vb-passo-resultados li')][2].textContent`)).toContain('Armadilha');
    await until('the first site icon from the service', loaded('.vb-passo-resultados img.vb-site-icon'));
    // Drawn from the checked copy of the service's bytes.
    expect(await page<string[]>(`[...document.querySelectorAll('.vb-passo-resultados .vb-site-icon')].map((e) => e.tagName.toLowerCase() + ' ' + (e.getAttribute('src') ?? '').slice(0, 5))`)).toEqual([
      'img blob:',
      'svg ',
      'svg ',
    ]);
    const asked = await fetch(`${serviceUrl}/__test/requests?path=/api/favicon`);
    expect(((await asked.json()) as { requests: { query: Record<string, string> }[] }).requests.map((r) => r.query.domain)).toContain('loja.example');
    expect(await page<string>(`document.querySelector('.vb-passo-comando summary').textContent`)).toBe('$ ls -lacódigo 21,3 s');
    expect(await page<string>(`document.querySelector('.vb-passo-comando pre').textContent`)).toBe('ls -la\npwd\n\nsem permissão');
  });

  it('shows the browser’s thumbnail, which opens the full-screen viewer', async () => {
    await play({ task: { screenshot, url: 'https://www.loja.example/carrinho/' } });
    await until('the live thumbnail', `document.querySelector('.vb-miniatura[data-estado="ao-vivo"] img') && document.querySelector('.vb-miniatura-url')?.textContent === 'loja.example/carrinho'`);
    // Pressed from the keyboard, as a user tabbing to it would.
    await app.browser.execute(() => (document.querySelector('.vb-miniatura') as HTMLElement).focus());
    await app.browser.keys('Enter');
    await until('the viewer', `document.querySelector('[role="dialog"] .vb-visor-titulo')?.textContent === 'Browser da tarefa'`);
    expect(await page<string>(`document.activeElement.textContent.trim()`)).toBe('Fechar');
    await app.browser.keys('Escape');
    await until('the viewer closed', `!document.querySelector('.vb-visor')`);
    expect(await page<string>(`document.activeElement.getAttribute('aria-label')`)).toBe('Abrir o browser da tarefa em ecrã inteiro (ao vivo)');
  });

  it('shows the files: a gallery, a list, a preview of pages and PDF, a download to disk and a save to the library', async () => {
    await control(`/__test/work/tasks/${taskId}/files`, {
      files: [
        { nome: 'grafico.png', mime: 'image/png', largura: 320, altura: 180 },
        { nome: 'precos.csv', mime: 'text/csv', texto: 'modelo,preço\nA,59\n' },
        { nome: 'relatorio.pdf', mime: 'application/pdf', texto: 'Conclusoes do relatorio', paginas: 2, pdf: true },
        { nome: 'armadilha.pdf', mime: 'application/pdf', pdfHtml: '<p id="armadilha">armadilha</p><script>parent.document.title = "apanhado"; window.webkit.messageHandlers.vebo.postMessage({ cmd: "token_get", args: {} });</script>' },
      ],
    });
    await until('the gallery', `document.querySelector('.vb-galeria')?.getAttribute('aria-label') === 'Imagem'`);
    await until('the gallery image', loaded('.vb-galeria-imagem'));
    expect(await page<string>(`getComputedStyle(document.querySelector('.vb-galeria-quadro')).aspectRatio`)).toBe('320 / 180');
    await until('the file list', `document.querySelectorAll('.vb-ficheiro').length === 3`);
    expect(await page<string[]>(`[...document.querySelectorAll('.vb-ficheiro-meta')].map((e) => e.textContent)`)).toEqual(['CSV · 19 B', 'PDF · 23 B', 'PDF · 0 B']);

    // The CSV to disk, through the save dialog.
    const file = join(downloads, 'precos.csv');
    await saveThroughDialog(app, file, () => clickLabelled('Descarregar precos.csv'));
    expect(await savedText(file)).toBe('modelo,preço\nA,59\n');

    // The report opens on its first page, and shows its PDF in a frame without permissions.
    await clickLabelled('Pré-visualizar relatorio.pdf');
    await until('the first page', `document.querySelector('[role="dialog"] img[alt="Pré-visualização de relatorio.pdf, página 1"]')`);
    await until('the page image', loaded('[role="dialog"] .vb-previa-imagem'));
    expect(await page<string>(`document.activeElement.textContent.trim()`)).toBe('Fechar');
    await clickLabelled('Página 2');
    await until('the second page', `document.querySelector('[role="dialog"] img[alt="Pré-visualização de relatorio.pdf, página 2"]')`);
    await until('"Ver em PDF"', `(() => { const b = [...document.querySelectorAll('[role="dialog"] button')].find((e) => e.textContent === 'Ver em PDF'); b?.click(); return !!b; })()`);
    // The PDF as images of its pages drawn outside the engine: no frame holds the bytes.
    await until('the PDF page', loaded('[role="dialog"] [aria-label="Pré-visualização de relatorio.pdf"] img[alt="Pré-visualização de relatorio.pdf, página 1"]'));
    expect(await page<number>(`document.querySelectorAll('iframe').length`)).toBe(0);
    await app.browser.keys('Escape');
    await until('the preview closed', `!document.querySelector('[role="dialog"]')`);

    // A "PDF" that is a page with a script is no PDF: nothing is drawn, no page is built of it.
    const title = await page<string>('document.title');
    await clickLabelled('Pré-visualizar armadilha.pdf');
    await until('the refusal', `document.querySelector('[role="dialog"] .vb-previa-aviso')?.textContent === 'Não foi possível carregar a pré-visualização.'`);
    expect(await page<number>(`document.querySelectorAll('iframe').length`)).toBe(0);
    expect(await page<string>('document.title')).toBe(title);
    await until('"Fechar"', `(() => { const b = [...document.querySelectorAll('[role="dialog"] button')].find((e) => e.textContent.trim() === 'Fechar'); b?.click(); return !!b; })()`);

    // The report saved to the library.
    await clickLabelled('Guardar relatorio.pdf na Biblioteca');
    await until('the saved notice', `document.querySelector('.vb-work-ficheiros [role="status"]')?.textContent === 'relatorio.pdf foi guardado na Biblioteca.'`);
    await until('the saved mark', `document.querySelector('[aria-label="relatorio.pdf já está na Biblioteca"]')?.disabled`);
    const documents = await fetch(`${serviceUrl}/api/documents`, { headers: { authorization: `Bearer ${token}` } });
    expect(((await documents.json()) as { documents: { title: string }[] }).documents.map((d) => d.title)).toEqual(['relatorio.pdf']);
  });

  it('shows a PDF whose font carries script as images, and its script never runs', async () => {
    await fetch(`${serviceUrl}/__test/requests`, { method: 'DELETE' });
    const made = (await control(`/__test/work/tasks/${taskId}/files`, { files: [{ nome: 'fonte.pdf', mime: 'application/pdf', pdfCrafted: true }] })) as { events: { id: string }[] };
    await clickLabelled('Pré-visualizar fonte.pdf');
    await until('the drawn page', loaded('[role="dialog"] img[alt="Pré-visualização de fonte.pdf, página 1"]'));
    expect(await page<number>(`document.querySelectorAll('iframe').length`)).toBe(0);
    await app.browser.keys('Escape');
    await until('the preview closed', `!document.querySelector('[role="dialog"]')`);

    // Even put in a frame of the page by some other road, the file finds no viewer to run it:
    // the engine's own viewer (which would run this script) is off in the main window.
    const pdf = await fetch(`${serviceUrl}/api/work/files/${made.events[0].id}/preview/pdf`, { headers: { authorization: `Bearer ${token}` } });
    const bytes = Buffer.from(await pdf.arrayBuffer()).toString('base64');
    await app.browser.execute((base64: string) => {
      const data = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const frame = document.createElement('iframe');
      frame.className = 'pdf-probe';
      frame.src = URL.createObjectURL(new Blob([data], { type: 'application/pdf' }));
      document.body.append(frame);
    }, bytes);
    // The file's script reports here within a few seconds wherever it runs.
    await new Promise((done) => setTimeout(done, 8_000));
    await app.browser.execute(() => document.querySelector('iframe.pdf-probe')?.remove());
    const reports = await fetch(`${serviceUrl}/__test/requests?path=/pdf-report`);
    expect(((await reports.json()) as { requests: unknown[] }).requests).toEqual([]);
  });

  // The preview of a PDF rendering, from opening to its end (pages drawn and no spinner): how long
  // it took, the longest script round trip meanwhile, what it shows, and the processes' peaks.
  const previewPdf = async (nome: string, pdfCrafted: string) => {
    await control(`/__test/work/tasks/${taskId}/files`, { files: [{ nome, mime: 'application/pdf', pdfCrafted }] });
    const watch = watchProcesses(appPid(app.env));
    const started = performance.now();
    await clickLabelled(`Pré-visualizar ${nome}`);
    const ended = `document.querySelector('[role="dialog"] .vb-previa-pdf') && !document.querySelector('[role="dialog"] .vb-spin') && ${loaded('[role="dialog"] .vb-previa-pdf-pagina')}` +
      ` || document.querySelector('[role="dialog"] .vb-previa-pdf [role="status"]')`;
    let longestRoundTrip = 0;
    let firstPage = 0;
    while (performance.now() - started < 60_000) {
      const asked = performance.now();
      const [done, anyPage] = await page<[boolean, boolean]>(`[!!(${ended}) && !document.querySelector('[role="dialog"] .vb-spin'), !!document.querySelector('[role="dialog"] .vb-previa-pdf-pagina')]`);
      longestRoundTrip = Math.max(longestRoundTrip, performance.now() - asked);
      if (anyPage && !firstPage) firstPage = (performance.now() - started) / 1000;
      if (done) break;
      await new Promise((wait) => setTimeout(wait, 100));
    }
    const seconds = (performance.now() - started) / 1000;
    const shown = await page<{ pages: number; notice: string | null }>(
      `({ pages: document.querySelectorAll('[role="dialog"] .vb-previa-pdf-pagina').length, notice: document.querySelector('[role="dialog"] .vb-previa-pdf [role="status"]')?.textContent ?? null })`,
    );
    await app.browser.keys('Escape');
    await until('the preview closed', `!document.querySelector('[role="dialog"]')`);
    const peaks = watch.stop();
    return { seconds, firstPage, longestRoundTrip, ...shown, peakChildMiB: peaks.child, growthMiB: peaks.total - watch.start.total, drawersAtOnce: peaks.drawers };
  };

  it('shows an ordinary three-page PDF whole, and ends hostile ones within 40 s in bounded memory', { timeout: 240_000 }, async () => {
    const heavy = 'Este PDF é pesado demais para pré-visualizar. Descarrega-o para o abrir.';
    const cases = [
      { nome: 'normal.pdf', kind: 'tres-paginas', pages: 3, notice: null },
      // A 65500 × 65500 image whose decoder would hold gigabytes.
      { nome: 'enorme.pdf', kind: 'imagem-enorme', pages: 0, notice: heavy },
      // Twenty pages of noise from a PostScript function: slow pages, images that do not compress.
      { nome: 'sombreado.pdf', kind: 'sombreado', pages: -1, notice: /^A pré-visualização mostra as primeiras \d+ de 20 páginas\. Descarrega o PDF para o ver inteiro\.$/ },
    ];
    for (const c of cases) {
      const result = await previewPdf(c.nome, c.kind);
      console.log(c.nome, JSON.stringify(result));
      if (c.pages >= 0) expect(result.pages, c.nome).toBe(c.pages);
      if (c.notice instanceof RegExp) expect(result.notice, c.nome).toMatch(c.notice);
      else expect(result.notice, c.nome).toBe(c.notice);
      expect(result.seconds, c.nome).toBeLessThanOrEqual(40);
      expect(result.peakChildMiB, c.nome).toBeLessThan(1024);
      expect(result.drawersAtOnce, c.nome).toBeLessThanOrEqual(1);
    }
  });

  it('keeps the page answering and the memory bounded while a 64 MiB PDF is previewed', { timeout: 180_000 }, async () => {
    const result = await previewPdf('ruido.pdf', 'ruido');
    console.log('ruido.pdf', JSON.stringify(result));
    expect(result.notice).toMatch(/^A pré-visualização mostra as primeiras \d+ de 20 páginas/);
    expect(result.pages).toBeGreaterThan(0);
    expect(result.seconds).toBeLessThanOrEqual(40);
    expect(result.longestRoundTrip).toBeLessThanOrEqual(1_500);
    expect(result.growthMiB).toBeLessThanOrEqual(800);
    expect(result.peakChildMiB).toBeLessThan(1024);
  });

  it('stops the drawing when its preview closes: one at a time, none left after', { timeout: 180_000 }, async () => {
    await control(`/__test/work/tasks/${taskId}/files`, { files: [{ nome: 'lento.pdf', mime: 'application/pdf', pdfCrafted: 'imagem-enorme' }] });
    const watch = watchProcesses(appPid(app.env));
    for (let round = 0; round < 3; round++) {
      await clickLabelled('Pré-visualizar lento.pdf');
      const drawing = performance.now();
      // The file comes from the service before the drawing starts: on a busy machine that can take a while.
      while (watch.drawersNow() === 0 && performance.now() - drawing < 30_000) await new Promise((wait) => setTimeout(wait, 50));
      // Between the page count and the first page no poppler process runs for a moment, so this
      // reads at most one; the sampler's peak below shows that one ran.
      expect(watch.drawersNow()).toBeLessThanOrEqual(1);
      await app.browser.keys('Escape');
      await until('the preview closed', `!document.querySelector('[role="dialog"]')`);
    }
    await new Promise((wait) => setTimeout(wait, 3_000));
    expect(watch.drawersNow()).toBe(0);
    expect(watch.stop().drawers).toBe(1);
  });

  it('ends with its sources, each with its site icon', async () => {
    await play({
      task: { status: 'done', result: 'O modelo A é o mais barato.' },
      events: [
        { tipo: 'ferramenta', fase: 'fim', nome: 'ler_pagina', rotulo: 'Li a página', dados: { tipo: 'pagina', url: 'https://www.loja.example/fones/modelo-a/', titulo: 'Modelo A' } },
        { tipo: 'ferramenta', fase: 'fim', nome: 'ler_pagina', rotulo: 'Li a página', dados: { tipo: 'pagina', url: 'https://outra.example/b', titulo: 'Modelo B' } },
        { tipo: 'mensagem', autor: 'agente', final: true, texto: 'O modelo A é o mais barato.' },
        { tipo: 'estado', estado: 'done', resumo: 'ficheiros_prontos' },
      ],
    });
    await until('the sources', `document.querySelectorAll('nav.vb-work-fontes a').length === 2`);
    expect(await page<string[][]>(`[...document.querySelectorAll('nav.vb-work-fontes a')].map((a) => [a.textContent, a.title, a.target])`)).toEqual([
      ['loja.example/fones/modelo-a', 'Modelo A', '_blank'],
      ['outra.example/b', 'Modelo B', '_blank'],
    ]);
    await until('the sources’ icons', loaded('nav.vb-work-fontes img.vb-site-icon'));
    expect(await page<number>(`document.querySelectorAll('nav.vb-work-fontes img.vb-site-icon').length`)).toBe(2);
  });
});
