import { objectSchema, textParam, type AgentTool, type ToolContext } from '../../agent/types';
import { codeNative } from '../native';
import { htmlToText } from './html-to-text';
import { errorText } from './paths';
import { failure, textArg } from './results';

// Public documentation hosts that need no question; the service's own host goes first.
export const documentationHosts = ['developer.mozilla.org', 'docs.python.org', 'nodejs.org', 'www.typescriptlang.org', 'react.dev'];

export function defaultAllowList(serverUrl: string): string[] {
  let serviceHost = '';
  try {
    serviceHost = new URL(serverUrl).hostname;
  } catch {
    // no service host to allow
  }
  return [serviceHost, ...documentationHosts].filter((host) => host !== '');
}

const bareHost = (host: string) => host.toLowerCase().replace(/\.$/, '');

// "*.example.org" matches example.org and every host under it.
export function hostAllowed(host: string, allowList: readonly string[]): boolean {
  const name = bareHost(host);
  return allowList.some((entry) => {
    const allowed = bareHost(entry);
    if (allowed === '') return false;
    if (allowed.startsWith('*.')) {
      const domain = allowed.slice(2);
      return domain !== '' && (name === domain || name.endsWith(`.${domain}`));
    }
    return name === allowed;
  });
}

const limitMs = 20_000;
const maxRedirects = 5;
const keptCharacters = 20_000;

// Settles like the promise, or fails with the signal's reason once it aborts.
function until<T>(promise: Promise<T>, signal: AbortSignal): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const onAbort = () => reject(signal.reason);
    if (signal.aborted) return onAbort();
    signal.addEventListener('abort', onAbort, { once: true });
    promise.then(resolve, reject).finally(() => signal.removeEventListener('abort', onAbort));
  });
}

class Refused extends Error {}

async function fetchText(first: URL, original: string, allowList: readonly string[], ctx: ToolContext, limit: AbortSignal) {
  let url = first;
  for (let redirects = 0; ; ) {
    if (!hostAllowed(url.hostname, allowList)) {
      const detail =
        redirects === 0
          ? 'Domínio fora da lista autorizada. O URL inteiro (incluindo a query) sai para esse servidor.'
          : 'O pedido foi redirecionado para um domínio fora da lista autorizada. O URL inteiro (incluindo a query) sai para esse servidor.';
      if (!(await until(ctx.confirm({ kind: 'fetch', summary: `Ir buscar ${url.href}`, detail }), limit))) throw new Refused();
    }
    const page = await until(codeNative.fetchUrl(url.href), limit);
    if (page.status >= 300 && page.status <= 399 && page.location) {
      if (redirects === maxRedirects) return failure(`Demasiados redirecionamentos a partir de ${original}`);
      const next = new URL(page.location, url);
      if (next.protocol !== 'http:' && next.protocol !== 'https:') return failure(`Redirecionamento recusado para ${next.protocol}`);
      url = next;
      redirects++;
      continue;
    }
    if (page.status < 200 || page.status > 299) return failure(`HTTP ${page.status} ao ir buscar ${url.href}`);
    let text = /html/i.test(page.contentType ?? '') ? htmlToText(page.text) : page.text;
    if (text.length > keptCharacters) text = `${text.slice(0, keptCharacters)}\n… (truncado)`;
    return { output: text === '' ? '(resposta vazia)' : text };
  }
}

// Fetches a web page through the native side, which sends the user agent and never follows a
// redirect by itself, so that every host on the way is checked here.
export function fetchUrlTool(options: { allowList: readonly string[] }): AgentTool {
  return {
    name: 'fetch_url',
    description:
      'Vai buscar o conteúdo de um URL (http/https) e devolve o texto sem HTML. Útil para ler documentação ou páginas de referência. Fora dos domínios autorizados pede confirmação.',
    readOnly: true,
    parameters: objectSchema({ url: textParam('O URL a ir buscar (http:// ou https://).') }, ['url']),
    async run(args, ctx) {
      const text = textArg(args, 'url').trim();
      let url: URL;
      try {
        url = new URL(text);
      } catch {
        return failure('URL inválido: tem de começar por http:// ou https://');
      }
      if (url.protocol !== 'http:' && url.protocol !== 'https:') return failure('URL inválido: tem de começar por http:// ou https://');
      if (url.username !== '' || url.password !== '') return failure('URL inválido: não pode levar credenciais.');
      // One limit for the whole operation, approval waits included; the caller's signal ends it too.
      const limit = new AbortController();
      const timer = setTimeout(() => limit.abort(new Error('o pedido passou o limite de 20 s.')), limitMs);
      const follow = () => limit.abort(ctx.signal.reason);
      if (ctx.signal.aborted) follow();
      else ctx.signal.addEventListener('abort', follow, { once: true });
      try {
        return await fetchText(url, text, options.allowList, ctx, limit.signal);
      } catch (error) {
        if (error instanceof Refused) return failure('Cancelado pelo utilizador.');
        if (ctx.signal.aborted) return failure('Cancelado.');
        return failure(`Erro a ir buscar o URL: ${errorText(error)}`);
      } finally {
        clearTimeout(timer);
        ctx.signal.removeEventListener('abort', follow);
      }
    },
  };
}
