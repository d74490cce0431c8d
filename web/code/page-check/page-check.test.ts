import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { ToolContext } from '../../agent/types';
import { installFakeBridge, type FakeBridge } from '../../test/fake-bridge';
import { pageReport, type ProbeRecord, type SizeResult } from './report';
import { contentTypeOf, resolvePageTarget } from './target';

describe('resolvePageTarget', () => {
  it.each<[string, object]>([
    ['site/', { url: 'http://projeto.localhost/site/index.html', ficheiro: 'site/index.html' }],
    ['./index.html', { url: 'http://projeto.localhost/index.html', ficheiro: 'index.html' }],
    ['a b\\c#.html', { url: 'http://projeto.localhost/a%20b/c%23.html', ficheiro: 'a b/c#.html' }],
    ['http://0.0.0.0:5173/x', { url: 'http://127.0.0.1:5173/x', ficheiro: null }],
    ['HTTP://[::1]:8080/', { url: 'http://[::1]:8080/', ficheiro: null }],
    ['http://app.localhost/', { url: 'http://app.localhost/', ficheiro: null }],
    ['  ', { error: 'ver_pagina: falta o alvo (um .html do projeto ou http://localhost:PORTA).' }],
    ['http://exa mple', { error: 'ver_pagina: URL inválido: http://exa mple' }],
    ['https://exemplo.pt', { error: 'ver_pagina só abre páginas do projeto ou de um servidor local (localhost). Para ler uma página da internet usa o fetch_url.' }],
    ['FILE:///tmp/a.html', { error: 'ver_pagina: dá o caminho relativo ao projeto, não um file://.' }],
    ...['site/../x.html', '/etc/x.html', 'C:/x.html'].map((alvo): [string, object] => [alvo, { error: 'ver_pagina: usa um caminho relativo à raiz do projeto (ex.: index.html ou site/index.html).' }]),
  ])('%j', (alvo, expected) => {
    expect(resolvePageTarget(alvo)).toEqual(expected);
  });

  it('serves files with the content type of their extension', () => {
    expect([contentTypeOf('a/b.MJS'), contentTypeOf('m.glb'), contentTypeOf('LICENSE'), contentTypeOf('x.tar-gz')]).toEqual([
      'text/javascript; charset=utf-8',
      'model/gltf-binary',
      'application/octet-stream',
      'application/octet-stream',
    ]);
  });
});

const probe = (change: Partial<ProbeRecord> = {}): ProbeRecord => ({
  titulo: 'Loja',
  altura: 1800,
  larguraDaPagina: 390,
  larguraDoEcra: 390,
  fora: [],
  invisiveis: [],
  titulos: ['h1 Loja', 'h2 Produtos'],
  pequenos: 0,
  letraMinuscula: 0,
  imagensPartidas: [],
  canvases: [],
  texto: 120,
  contextos: [],
  rejeicoes: [],
  ...change,
});

const sized = (tamanho: SizeResult['tamanho'], change: Partial<SizeResult> = {}): SizeResult => ({ tamanho, carregouMs: 1234, erros: [], avisos: [], falhas: [], sonda: probe(), ...change });

describe('pageReport', () => {
  it('lists each problem once, under the first size that had it', () => {
    const report = pageReport('index.html', [
      sized('computador', { erros: ['ReferenceError: x is not defined (app.js:3)'], avisos: ['a'.repeat(200)], sonda: probe({ rejeicoes: ['Error: falhou'], canvases: [{ css: '300×150', px: '300×150', tipo: 'webgl2', cores: 1 }] }) }),
      sized('telemovel', {
        carregouMs: null,
        erros: ['ReferenceError: x is not defined (app.js:3)'],
        falhas: ['404 img/logo.png'],
        sonda: probe({
          larguraDaPagina: 392,
          fora: ['div.hero (0→392 px)'],
          invisiveis: ['p.intro: «Bem-vindo»'],
          imagensPartidas: ['http://projeto.localhost/img/logo.png'],
          pequenos: 3,
          letraMinuscula: 2,
          canvases: [{ css: '390×200', px: '780×400', tipo: 'sem contexto', cores: -1 }, { css: '1×1', px: '1×1', tipo: '2d', cores: 7 }],
          contextos: [{ tipo: 'webgl2', ok: false }],
        }),
        avaliado: '{\n "aberto": true\n}',
      }),
    ]);
    expect(report).toBe(
      [
        'Página: index.html',
        '',
        'Computador (1440×900): carregou em 1.2 s · altura 1800 px',
        '  ✗ Erros de JavaScript / consola (2):',
        '    - ReferenceError: x is not defined (app.js:3)',
        '    - promessa rejeitada: Error: falhou',
        `  · Avisos da consola: ${'a'.repeat(160)}…`,
        '  · Canvas 1 (webgl2, 300×150 px no ecrã): parece VAZIO: uma cor só',
        '',
        'Telemóvel (390×844): não terminou de carregar em 20 s · altura 1800 px',
        '  ✗ Pedidos que falharam (1):',
        '    - 404 img/logo.png',
        '  ✗ Sai do ecrã na horizontal: a página tem 392 px para 390 px de ecrã — div.hero (0→392 px)',
        '  ✗ Texto que continua invisível (opacidade 0) depois de percorrer a página: p.intro: «Bem-vindo»',
        '  ✗ Imagens que não carregam: http://projeto.localhost/img/logo.png',
        '  · 3 botões/ligações com menos de 24 px — pequenos para um dedo.',
        '  · 2 blocos de texto com letra abaixo de 11 px.',
        '  · Canvas 1 (sem contexto, 390×200 px no ecrã): não consegui ler o que desenha',
        '  · Canvas 2 (2d, 1×1 px no ecrã): desenha (7 cores numa amostra de 48×32)',
        '  ✗ Contexto de canvas recusado: webgl2',
        '  Resultado do avaliar:',
        '    {\n     "aberto": true\n    }',
        '',
        'Título: Loja',
        'Títulos: h1 Loja · h2 Produtos',
        '',
        '8 problema(s) a corrigir.',
        'Nota: isto mede erros e o layout, não a fluidez — num browser sem ecrã o 3D pode correr em software.',
      ].join('\n'),
    );
  });

  it('reports a page it could not measure, and a clean page', () => {
    const failed = pageReport('http://localhost:5173/', [sized('computador', { carregouMs: null, falhas: ['não abriu: net::ERR_CONNECTION_REFUSED'], sonda: null })]);
    expect(failed).toContain('\n  ✗ Não consegui medir a página: ?\n');
    expect(failed).toContain('2 problema(s) a corrigir.');
    const clean = pageReport('a.html', [sized('computador', { sonda: probe({ larguraDaPagina: 391, titulo: '', titulos: [] }) })]);
    expect(clean).toContain('Sem problemas encontrados. Se o pedido está cumprido, termina — não é preciso voltar a verificar.');
    expect(clean).not.toContain('Título');
    expect(pageReport('b.html', [sized('computador', { sonda: probe({ texto: 0 }) })])).toContain('  ✗ A página está em branco: nem texto nem canvas.');
  });
});

// A headless browser behind the fake bridge: it answers the DevTools requests of a check and
// plays a page that logs errors, serves one project file and fails one image.
function fakeBrowser(bridge: FakeBridge, options: { probeValue?: ProbeRecord; errorsPerPage?: number } = {}) {
  const sent: Record<string, unknown>[] = [];
  let channel = 0;
  let targets = 0;
  const opened: string[] = [];
  const closed: string[] = [];
  const reply = (message: unknown) => queueMicrotask(() => bridge.deliver(channel, JSON.stringify(message)));
  bridge
    .handle('code_browser_open', (args) => {
      channel = (args.onMessage as { __channel: number }).__channel;
      opened.push(`b${opened.length + 1}`);
      return opened.at(-1);
    })
    .handle('code_browser_close', (args) => void closed.push(String(args.id)))
    .handle('code_read_bytes', (args) => {
      if (args.path === 'index.html') return new Uint8Array(Array.from(new TextEncoder().encode('<h1>Olá</h1>')));
      throw new Error('No such file or directory (os error 2)');
    })
    .handle('code_browser_send', (args) => {
      const message = JSON.parse(String(args.message)) as { id: number; method: string; params: Record<string, unknown>; sessionId?: string };
      sent.push(message);
      const sessionId = message.sessionId;
      const event = (method: string, params: Record<string, unknown>) => reply({ method, params, sessionId });
      switch (message.method) {
        case 'Target.createTarget':
          return reply({ id: message.id, result: { targetId: `t${++targets}` } });
        case 'Target.attachToTarget':
          return reply({ id: message.id, result: { sessionId: `s-${message.params.targetId}` } });
        case 'Page.navigate':
          reply({ id: message.id, result: { frameId: 'f' } });
          event('Fetch.requestPaused', { requestId: 'r1', request: { url: 'http://projeto.localhost/' } });
          for (let k = 0; k < (options.errorsPerPage ?? 1); k++) event('Runtime.consoleAPICalled', { type: 'error', args: [{ type: 'string', value: `falha ${k}` }, { type: 'number', value: 2 }] });
          event('Runtime.exceptionThrown', { exceptionDetails: { text: 'Uncaught', exception: { description: 'TypeError: a\n    at b\n    at c\n    at d' }, url: 'http://projeto.localhost/app.js', lineNumber: 4 } });
          event('Network.requestWillBeSent', { requestId: 'n1', request: { url: 'http://projeto.localhost/img/x.png' } });
          event('Network.loadingFailed', { requestId: 'n1', errorText: 'net::ERR_FAILED' });
          event('Network.responseReceived', { response: { status: 404, url: 'http://projeto.localhost/favicon.ico' } });
          reply({ method: 'Page.loadEventFired', params: {}, sessionId: 'outra-sessao' });
          return event('Page.loadEventFired', {});
        case 'Runtime.evaluate':
          if (message.params.userGesture) return reply({ id: message.id, result: { result: { type: 'object', value: { aberto: true } } } });
          return reply({ id: message.id, result: { result: { type: 'object', value: options.probeValue ?? probe() } } });
        default:
          return reply({ id: message.id, result: {} });
      }
    });
  return { sent, opened, closed };
}

const context = (signal = new AbortController().signal): ToolContext => ({ cwd: '/p', confirm: async () => false, signal, report: vi.fn() });

describe('ver_pagina', () => {
  // Every test starts without a shared browser: the module that holds it is loaded afresh.
  let pageCheckTool: typeof import('./ver-pagina').pageCheckTool;
  let abrirBrowser: typeof import('./shared-browser').abrirBrowser;
  beforeEach(async () => {
    vi.resetModules();
    ({ pageCheckTool } = await import('./ver-pagina'));
    ({ abrirBrowser } = await import('./shared-browser'));
  });

  it('checks both sizes in one shared browser, serves project files and reports once per problem', async () => {
    const bridge = installFakeBridge();
    const browser = fakeBrowser(bridge);
    const ctx = context();
    const result = await pageCheckTool().run({ alvo: 'index.html', tamanhos: ['telemovel', 'telemovel', 'x'], avaliar: 'return 1', esperar_ms: 0 }, ctx);
    expect(ctx.report).toHaveBeenCalledWith('A ver index.html…');
    expect(result.isError).toBeUndefined();
    expect(result.output).toMatch(/^Página: index.html\n\nTelemóvel \(390×844\): carregou em 0\.\d s · altura 1800 px\n/);
    expect(result.output).toContain('  ✗ Erros de JavaScript / consola (2):\n    - falha 0 2\n    - TypeError: a |     at b |     at c (app.js:5)\n');
    expect(result.output).toContain('  ✗ Pedidos que falharam (1):\n    - net::ERR_FAILED img/x.png\n');
    expect(result.output).toContain('  Resultado do avaliar:\n    {\n     "aberto": true\n    }');
    expect(result.output).not.toContain('Computador');
    const fulfil = browser.sent.find((m) => m.method === 'Fetch.fulfillRequest') as { params: Record<string, unknown>; sessionId: string };
    expect(fulfil.params).toEqual({
      requestId: 'r1',
      responseCode: 200,
      responseHeaders: [
        { name: 'Content-Type', value: 'text/html; charset=utf-8' },
        { name: 'Cache-Control', value: 'no-store' },
      ],
      body: btoa('<h1>Olá</h1>'.replace('á', '\u00c3\u00a1')),
    });
    const probeCall = browser.sent.find((m) => m.method === 'Runtime.evaluate') as { params: { expression: string } };
    expect(probeCall.params.expression).toContain('const TELEMOVEL = true;\n  const ESPERA = 1500;');
    expect(browser.sent.filter((m) => m.method === 'Emulation.setTouchEmulationEnabled')).toHaveLength(1);
    expect(browser.sent.find((m) => m.method === 'Target.closeTarget')).toMatchObject({ params: { targetId: 't1' } });
    expect(browser.sent.find((m) => m.method === 'Target.closeTarget')).not.toHaveProperty('sessionId');

    // Both sizes the second time, in the same browser; the snippet goes to the first size only.
    const both = await pageCheckTool().run({ alvo: 'index.html', avaliar: 'return 1' }, context());
    expect(both.output.indexOf('Computador')).toBeLessThan(both.output.indexOf('Telemóvel'));
    expect(both.output.match(/Resultado do avaliar/g)).toHaveLength(1);
    expect(browser.opened).toEqual(['b1']);
  });

  it('keeps at most twelve errors per size', async () => {
    fakeBrowser(installFakeBridge(), { errorsPerPage: 14 });
    const result = await pageCheckTool().run({ alvo: 'index.html', tamanhos: ['computador'] }, context());
    expect(result.output).toContain('Erros de JavaScript / consola (12):');
  });

  it('answers a missing file and an unstartable browser with their texts', async () => {
    const bridge = installFakeBridge();
    fakeBrowser(bridge);
    expect(await pageCheckTool().run({ alvo: 'nada.html' }, context())).toEqual({ output: 'ver_pagina: não encontrei nada.html no projeto.', isError: true });
    bridge.handle('code_browser_open', () => {
      throw new Error('não encontrei um browser da família do Chrome');
    });
    expect(await pageCheckTool().run({ alvo: 'http://localhost:3000' }, context())).toEqual({ output: 'ver_pagina: não encontrei um browser da família do Chrome', isError: true });
  });

  it('closes the idle browser after 120 s, and a late timer never closes a newer one', async () => {
    vi.useFakeTimers();
    const bridge = installFakeBridge();
    const browser = fakeBrowser(bridge);
    const first = await abrirBrowser();
    first.fechar();
    await vi.advanceTimersByTimeAsync(119_000);
    expect(browser.closed).toEqual([]);
    await vi.advanceTimersByTimeAsync(1000);
    expect(browser.closed).toEqual(['b1']);

    // b2 ends by itself while idle; its timer must not take b3 out of the slot.
    const second = await abrirBrowser();
    second.fechar();
    bridge.deliver((bridge.callsTo('code_browser_open').at(-1)!.onMessage as { __channel: number }).__channel, '{"__fechado":"o browser terminou"}');
    const third = await abrirBrowser();
    expect(browser.opened).toEqual(['b1', 'b2', 'b3']);
    await vi.advanceTimersByTimeAsync(120_000);
    expect(browser.closed).toEqual(['b1']);
    const again = await abrirBrowser();
    expect(browser.opened).toHaveLength(3);
    third.fechar();
    again.fechar(true);
    expect(browser.closed).toEqual(['b1', 'b3']);
  });

  it('cancelling one of two checks closes the shared browser, and the other fails with its end', async () => {
    const bridge = installFakeBridge();
    const browser = fakeBrowser(bridge);
    const channel = () => (bridge.callsTo('code_browser_open')[0].onMessage as { __channel: number }).__channel;
    // Navigations never answer, so both checks are still running when one is cancelled.
    const send = (args: Record<string, unknown>) => {
      const message = JSON.parse(String(args.message)) as { id: number; method: string; params: Record<string, unknown> };
      if (message.method === 'Page.navigate') return null;
      const result = message.method === 'Target.createTarget' ? { targetId: 't' } : message.method === 'Target.attachToTarget' ? { sessionId: 's' } : {};
      queueMicrotask(() => bridge.deliver(channel(), JSON.stringify({ id: message.id, result })));
      return null;
    };
    bridge.handle('code_browser_send', send);
    const controller = new AbortController();
    const first = pageCheckTool().run({ alvo: 'http://localhost:3000', tamanhos: ['computador'] }, context(controller.signal));
    const second = pageCheckTool().run({ alvo: 'http://localhost:4000', tamanhos: ['computador'] }, context());
    await vi.waitFor(() => expect(bridge.callsTo('code_browser_send').filter((m) => String(m.message).includes('Page.navigate'))).toHaveLength(2));
    controller.abort();
    bridge.deliver(channel(), '{"__fechado":"o browser terminou"}');
    expect(await first).toEqual({ output: 'Cancelado pelo utilizador.', isError: true });
    expect(await second).toEqual({ output: 'ver_pagina: o browser falhou — o browser terminou', isError: true });
    expect(browser.closed).toEqual(['b1']);
  });

  it('ends a cancelled check with the cancellation text and closes the browser for everyone', async () => {
    const bridge = installFakeBridge();
    const browser = fakeBrowser(bridge);
    bridge.handle('code_browser_send', (args) => {
      const message = JSON.parse(String(args.message)) as { id: number; method: string };
      if (message.method === 'Browser.getVersion') queueMicrotask(() => bridge.deliver((bridge.callsTo('code_browser_open')[0].onMessage as { __channel: number }).__channel, JSON.stringify({ id: 0, result: {} })));
      return null;
    });
    const controller = new AbortController();
    const running = pageCheckTool().run({ alvo: 'http://localhost:3000' }, context(controller.signal));
    await vi.waitFor(() => expect(bridge.callsTo('code_browser_send').length).toBeGreaterThan(1));
    controller.abort();
    bridge.deliver((bridge.callsTo('code_browser_open')[0].onMessage as { __channel: number }).__channel, '{"__fechado":"o browser terminou"}');
    expect(await running).toEqual({ output: 'Cancelado pelo utilizador.', isError: true });
    expect(browser.closed).toEqual(['b1']);
  });
});
