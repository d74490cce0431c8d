// The page check's recorder and probe scripts, run in Debian's Chromium on small fixture pages.
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { chromium, type Browser, type Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { pageProbeScript, pageRecorderScript } from '../../web/code/page-check/probe-scripts';
import type { ProbeRecord } from '../../web/code/page-check/report';

// A one-pixel PNG, served to make a canvas of another origin unreadable.
const pixel = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');

let browser: Browser;
let server: Server;
let port: number;
const pages = new Map<string, string>();

beforeAll(async () => {
  server = createServer((request, response) => {
    const path = new URL(request.url ?? '/', 'http://x').pathname;
    if (path === '/pixel.png') {
      response.writeHead(200, { 'content-type': 'image/png' });
      response.end(pixel);
      return;
    }
    response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
    response.end(pages.get(path) ?? '');
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  port = (server.address() as AddressInfo).port;
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--enable-unsafe-swiftshader'] });
});

afterAll(async () => {
  await browser?.close();
  await new Promise((resolve) => server?.close(resolve));
});

async function probe(body: string, options: { mobile?: boolean; width?: number; before?: (page: Page) => Promise<unknown> } = {}): Promise<ProbeRecord> {
  const path = `/p${pages.size}`;
  pages.set(path, `<!doctype html><html><head><style>body{margin:0}</style></head><body>${body}</body></html>`);
  const page = await browser.newPage({ viewport: { width: options.width ?? 400, height: 600 } });
  try {
    await page.addInitScript(pageRecorderScript);
    await page.goto(`http://127.0.0.1:${port}${path}`);
    await options.before?.(page);
    return (await page.evaluate(pageProbeScript(options.mobile ?? false, 0))) as ProbeRecord;
  } finally {
    await page.close();
  }
}

describe('the page probe', () => {
  it.each([
    [1, []],
    [2, ['div#largo (0→402 px)']],
  ])('reports sideways overflow only beyond 1 px (%i px wider)', async (extra, fora) => {
    const record = await probe(`<div id="largo" style="width:${400 + extra}px;height:10px"></div><p>texto</p>`);
    expect(record.larguraDaPagina - record.larguraDoEcra).toBe(extra);
    expect(record.fora).toEqual(fora);
  });

  it('names only the outermost element that sticks out, never a fixed one', async () => {
    const record = await probe(
      '<section class="a b c" style="width:600px;height:20px"><div style="width:700px;height:10px"></div></section><nav style="position:fixed;left:0;width:800px;height:5px"></nav>',
    );
    expect(record.fora).toEqual(['section.a.b (0→600 px)']);
  });

  it('lists text that stays at opacity 0, not text that fades in or that the page hides', async () => {
    const record = await probe(
      `<div style="height:1500px"></div>
       <p id="entra" style="opacity:0;transition:opacity .1s">Aparece quando chega ao ecrã</p>
       <p class="preso" style="opacity:0">Este texto nunca aparece, por muito que se espere aqui</p>
       <p style="opacity:0;visibility:hidden">escondido de propósito</p>
       <div aria-hidden="true"><p style="opacity:0">decorativo</p></div>
       <dialog><p style="opacity:0">diálogo fechado</p></dialog>
       <p style="display:none;opacity:0">sem caixa</p>
       <script>
         new IntersectionObserver((entradas) => entradas.forEach((e) => e.isIntersecting && (e.target.style.opacity = 1)))
           .observe(document.getElementById('entra'));
       </script>`,
    );
    expect(record.invisiveis).toEqual(['p.preso: «Este texto nunca aparece, por muito que »']);
  });

  it('reads canvases, refused contexts and unhandled rejections', async () => {
    const record = await probe(
      `<canvas id="vazio" width="10" height="10"></canvas>
       <canvas id="liso" width="50" height="20"></canvas>
       <canvas id="gl" width="40" height="40"></canvas>
       <canvas id="alheio" width="10" height="10"></canvas>
       <img src="/nao-existe.png">
       <script>
         const liso = document.getElementById('liso').getContext('2d');
         liso.fillStyle = '#336699';
         liso.fillRect(0, 0, 50, 20);
         window.atributosGl = (document.getElementById('gl').getContext('webgl', { preserveDrawingBuffer: false }) || { getContextAttributes: () => null }).getContextAttributes();
         document.getElementById('liso').getContext('webgl2');
         const alheio = document.getElementById('alheio').getContext('2d');
         const imagem = new Image();
         imagem.onload = () => alheio.drawImage(imagem, 0, 0);
         imagem.src = 'http://localhost:${port}/pixel.png';
         Promise.reject(new Error('com pilha'));
         Promise.reject('x');
         Promise.reject();
       </script>`,
      { before: (page) => page.waitForFunction(() => document.images[0].complete) },
    );
    expect(record.canvases.map((c) => [c.tipo, c.css, c.px])).toEqual([
      ['sem contexto', '10×10', '10×10'],
      ['2d', '50×20', '50×20'],
      [expect.stringMatching(/^webgl$|^sem contexto$/), '40×40', '40×40'],
      ['2d', '10×10', '10×10'],
    ]);
    expect(record.canvases[1].cores).toBe(1);
    expect(record.canvases[3].cores).toBe(-1);
    expect(record.contextos).toContainEqual({ tipo: 'webgl2', ok: false });
    expect(record.rejeicoes[0]).toMatch(/^Error: com pilha\n\s+at /);
    expect(record.rejeicoes.slice(1)).toEqual(['x', 'undefined']);
    expect(record.imagensPartidas).toEqual([`http://127.0.0.1:${port}/nao-existe.png`]);
  });

  it('keeps a WebGL drawing buffer that the page asked not to keep', async () => {
    pages.set('/gl', '<canvas id="c"></canvas><script>const gl = document.getElementById("c").getContext("webgl", { preserveDrawingBuffer: false }); window.keeps = gl ? gl.getContextAttributes().preserveDrawingBuffer : null;</script>');
    const page = await browser.newPage();
    await page.addInitScript(pageRecorderScript);
    await page.goto(`http://127.0.0.1:${port}/gl`);
    const keeps = await page.evaluate(() => (window as unknown as { keeps: boolean | null }).keeps);
    await page.close();
    // Without a usable WebGL the context is refused and recorded instead.
    expect([true, null]).toContain(keeps);
  });

  it('counts small touch targets only at the phone size, and small text and headings always', async () => {
    const body = '<h1>Título <b>grande</b></h1><h2 style="display:none">oculto</h2><button style="width:20px;height:20px">x</button><p style="font-size:9px">miúdo</p>';
    const computer = await probe(body);
    const phone = await probe(body, { mobile: true });
    expect([computer.pequenos, phone.pequenos]).toEqual([0, 1]);
    expect(computer.letraMinuscula).toBe(1);
    expect(computer.titulos).toEqual(['h1 Título grande']);
    expect(computer.texto).toBeGreaterThan(0);
  });
});
