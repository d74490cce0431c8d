// Checks one page at one screen size in a new window of the shared browser.
import { bytesToBase64 } from '../../app/base64';
import type { ToolContext } from '../../agent/types';
import type { CdpClient } from './cdp-client';
import { pageProbeScript, pageRecorderScript } from './probe-scripts';
import type { ProbeRecord, SizeResult } from './report';
import type { BrowserHandle } from './shared-browser';
import { contentTypeOf, pageSizes, projectOrigin, type PageSizeKey } from './target';

export interface PageCheckAdapter {
  abrirBrowser(signal: AbortSignal): Promise<BrowserHandle>;
  lerFicheiro(path: string, ctx: ToolContext): Promise<Uint8Array | null>;
  existe(path: string, ctx: ToolContext): Promise<boolean>;
}

const listLimit = 12;

function addTo(list: string[], raw: string): void {
  let text = raw.replace(/\s*\n/g, '\n').trim();
  if (text.length > 400) text = `${text.slice(0, 400)}…`;
  if (text !== '' && !list.includes(text) && list.length < listLimit) list.push(text);
}

const withoutOrigin = (url: string) => url.replace(`${projectOrigin}/`, '');

function consoleText(args: unknown): string {
  if (!Array.isArray(args)) return '';
  return args
    .map((arg: { value?: unknown; description?: unknown; type?: unknown }) => {
      if (arg && 'value' in arg) return typeof arg.value === 'string' ? arg.value : JSON.stringify(arg.value);
      return String(arg?.description ?? arg?.type ?? '');
    })
    .join(' ');
}

// The path of a project request: percent-decoded, without leading slashes, "index.html" for a folder.
function requestedPath(url: string): string {
  let path = '';
  try {
    path = decodeURIComponent(new URL(url).pathname).replace(/^\/+/, '');
  } catch {
    path = '';
  }
  return path === '' || path.endsWith('/') ? `${path}index.html` : path;
}

async function serveProjectFile(client: CdpClient, adapter: PageCheckAdapter, ctx: ToolContext, sessionId: string, params: Record<string, unknown>) {
  const request = params.request as { url?: string } | undefined;
  const path = requestedPath(String(request?.url ?? ''));
  const bytes = path.split('/').includes('..') ? null : await adapter.lerFicheiro(path, ctx).catch(() => null);
  const answer = bytes
    ? {
        requestId: params.requestId,
        responseCode: 200,
        responseHeaders: [
          { name: 'Content-Type', value: contentTypeOf(path) },
          { name: 'Cache-Control', value: 'no-store' },
        ],
        body: bytesToBase64(bytes),
      }
    : {
        requestId: params.requestId,
        responseCode: 404,
        responseHeaders: [{ name: 'Content-Type', value: 'text/plain; charset=utf-8' }],
        body: btoa('404'),
      };
  await client.pedir('Fetch.fulfillRequest', answer, sessionId).catch(() => {});
}

function evaluated(answer: { result?: { value?: unknown; type?: string; description?: string }; exceptionDetails?: { text?: string; exception?: { description?: string } } }): string {
  if (answer.exceptionDetails) return `ERRO: ${answer.exceptionDetails.exception?.description ?? answer.exceptionDetails.text ?? '?'}`;
  const value = answer.result?.value;
  const text = value === undefined ? (answer.result?.description ?? 'undefined') : typeof value === 'string' ? value : JSON.stringify(value, null, 1);
  return text.length > 3000 ? `${text.slice(0, 3000)}…` : text;
}

export async function checkPageAtSize(
  client: CdpClient,
  adapter: PageCheckAdapter,
  ctx: ToolContext,
  url: string,
  tamanho: PageSizeKey,
  waitMs: number,
  snippet?: string,
): Promise<SizeResult> {
  const size = pageSizes[tamanho];
  const result: SizeResult = { tamanho, carregouMs: null, erros: [], avisos: [], falhas: [], sonda: null };
  const { targetId } = await client.pedir<{ targetId: string }>('Target.createTarget', { url: 'about:blank', newWindow: true });
  let stopListening = () => {};
  try {
    const { sessionId } = await client.pedir<{ sessionId: string }>('Target.attachToTarget', { targetId, flatten: true });
    const requestUrls = new Map<unknown, string>();
    let loaded = false;
    let onLoad = () => {};
    stopListening = client.ouvir((method, params, eventSession) => {
      if (eventSession !== sessionId) return;
      switch (method) {
        case 'Fetch.requestPaused':
          void serveProjectFile(client, adapter, ctx, sessionId, params);
          break;
        case 'Runtime.consoleAPICalled':
          if (params.type === 'error' || params.type === 'assert') addTo(result.erros, consoleText(params.args));
          else if (params.type === 'warning') addTo(result.avisos, consoleText(params.args));
          break;
        case 'Runtime.exceptionThrown': {
          const details = (params.exceptionDetails ?? {}) as { exception?: { description?: string }; text?: string; url?: string; lineNumber?: number };
          const text = String(details.exception?.description ?? details.text ?? 'erro').split('\n').slice(0, 3).join(' | ');
          addTo(result.erros, details.url ? `${text} (${withoutOrigin(details.url)}:${(details.lineNumber ?? 0) + 1})` : text);
          break;
        }
        case 'Log.entryAdded': {
          const entry = (params.entry ?? {}) as { level?: string; source?: string; text?: string; url?: string };
          const text = String(entry.text ?? '');
          if (entry.level === 'error' && entry.source !== 'network' && !text.startsWith('Failed to load resource')) {
            addTo(result.erros, entry.url ? `${text} (${entry.url})` : text);
          }
          break;
        }
        case 'Network.requestWillBeSent':
          requestUrls.set(params.requestId, String((params.request as { url?: string } | undefined)?.url ?? ''));
          break;
        case 'Network.responseReceived': {
          const response = (params.response ?? {}) as { status?: number; url?: string };
          const address = String(response.url ?? '');
          if ((response.status ?? 0) >= 400 && !/\/favicon\.ico(?:\?|$)/.test(address)) addTo(result.falhas, `${response.status} ${withoutOrigin(address)}`);
          break;
        }
        case 'Network.loadingFailed':
          if (!params.canceled) addTo(result.falhas, `${params.errorText} ${withoutOrigin(requestUrls.get(params.requestId) ?? '')}`);
          break;
        case 'Page.loadEventFired':
          loaded = true;
          onLoad();
          break;
      }
    });

    const enabling = [
      client.pedir('Page.enable', {}, sessionId),
      client.pedir('Runtime.enable', {}, sessionId),
      client.pedir('Log.enable', {}, sessionId),
      client.pedir('Network.enable', {}, sessionId),
      client.pedir('Fetch.enable', { patterns: [{ urlPattern: `${projectOrigin}/*` }] }, sessionId),
      client.pedir('Page.addScriptToEvaluateOnNewDocument', { source: pageRecorderScript }, sessionId),
      client.pedir('Emulation.setDeviceMetricsOverride', { width: size.width, height: size.height, deviceScaleFactor: 1, mobile: size.mobile }, sessionId),
    ];
    if (size.mobile) enabling.push(client.pedir('Emulation.setTouchEmulationEnabled', { enabled: true }, sessionId));
    await Promise.all(enabling);

    const started = Date.now();
    const navigation = await client.pedir<{ errorText?: string }>('Page.navigate', { url }, sessionId, 30_000);
    if (navigation.errorText) {
      addTo(result.falhas, `não abriu: ${navigation.errorText}`);
      return result;
    }
    await new Promise<void>((resolve) => {
      const end = () => {
        clearTimeout(timer);
        stopWaiting();
        resolve();
      };
      const timer = setTimeout(end, 20_000);
      const stopWaiting = client.quandoEncerrar(end);
      onLoad = end;
      if (loaded || client.fechado !== null) end();
    });
    if (loaded) result.carregouMs = Date.now() - started;

    try {
      const probe = await client.pedir<{ result?: { value?: unknown }; exceptionDetails?: { text?: string } }>(
        'Runtime.evaluate',
        { expression: pageProbeScript(size.mobile, waitMs), returnByValue: true, awaitPromise: true },
        sessionId,
        30_000 + waitMs,
      );
      if (probe.result?.value) result.sonda = probe.result.value as ProbeRecord;
      else result.falhaDaSonda = probe.exceptionDetails?.text ?? 'sem resultado';
    } catch (error) {
      result.falhaDaSonda = (error as Error).message;
    }

    if (snippet !== undefined) {
      try {
        const answer = await client.pedir('Runtime.evaluate', { expression: `(async () => {\n${snippet}\n})()`, returnByValue: true, awaitPromise: true, userGesture: true }, sessionId, 15_000);
        result.avaliado = evaluated(answer);
      } catch (error) {
        const message = (error as Error).message;
        result.avaliado = message.includes('não respondeu')
          ? 'ERRO: o avaliar não terminou em 15 s — há um await que nunca acaba? Espera no máximo uns segundos.'
          : `ERRO: ${message}`;
      }
    }
    return result;
  } finally {
    stopListening();
    client.pedir('Target.closeTarget', { targetId }).catch(() => {});
  }
}
