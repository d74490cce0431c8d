// The coding agent's page check: opens a page of the project or of a local server in the
// headless browser, at a computer's and a phone's size, and reports in text what is wrong.
import type { AgentTool } from '../../agent/types';
import { codeNative } from '../native';
import { textArg } from '../tools/results';
import { CdpClient } from './cdp-client';
import { checkPageAtSize, type PageCheckAdapter } from './check-size';
import { pageReport } from './report';
import { abrirBrowser } from './shared-browser';
import { resolvePageTarget, type PageSizeKey } from './target';

export const pageCheckAdapter: PageCheckAdapter = {
  abrirBrowser,
  lerFicheiro: (path, ctx) => codeNative.readBytes(ctx.cwd, path).catch(() => null),
  existe: async (path, ctx) => (await pageCheckAdapter.lerFicheiro(path, ctx)) !== null,
};

// Checked pages render in a browser that the computer must have; the check is offered wherever
// the web view does not run on Windows.
export function pageCheckAvailable(userAgent = typeof navigator === 'undefined' ? '' : navigator.userAgent): boolean {
  return !userAgent.includes('Windows');
}

const sizeKeys: PageSizeKey[] = ['computador', 'telemovel'];
const cancelled = { output: 'Cancelado pelo utilizador.', isError: true as const };

function chosenSizes(value: unknown): PageSizeKey[] {
  if (!Array.isArray(value)) return sizeKeys;
  const chosen = [...new Set(value.filter((item): item is PageSizeKey => sizeKeys.includes(item)))];
  return chosen.length > 0 ? chosen : sizeKeys;
}

function waitOf(value: unknown): number {
  const number = typeof value === 'number' ? value : Number(value);
  const wait = value === undefined || value === null || !Number.isFinite(number) || number === 0 ? 1500 : number;
  return Math.min(10_000, Math.max(0, wait));
}

export function pageCheckTool(adapter: PageCheckAdapter = pageCheckAdapter): AgentTool {
  return {
    name: 'ver_pagina',
    description:
      'Abre uma página web num browser sem ecrã, no tamanho de um computador e de um telemóvel, e devolve em texto os erros de JavaScript e da consola, os pedidos que falham, o que sai do ecrã na horizontal, o texto que fica invisível, as imagens partidas e se o canvas ou o WebGL desenha. Usa-o para verificar um site, uma app web ou uma cena 3D depois de o escreveres: não vês imagens, por isso não tires capturas de ecrã. O alvo é um .html do projeto (servido com os ficheiros do projeto ao lado, módulos ES incluídos) ou o endereço de um servidor local que arrancaste, por exemplo http://localhost:5173. Com o avaliar corres JavaScript na página como corpo de uma função async, com return, para testar interações como carregar num botão e devolver o estado.',
    readOnly: true,
    parameters: {
      type: 'object',
      properties: {
        alvo: { type: 'string', description: 'Caminho do .html relativo ao projeto (ex.: index.html) ou http://localhost:PORTA/…' },
        tamanhos: { type: 'array', items: { type: 'string', enum: ['computador', 'telemovel'] }, description: 'Que tamanhos ver. Por omissão os dois.' },
        esperar_ms: { type: 'number', description: 'Quanto esperar depois de carregar, para animações e 3D (por omissão 1500, máx. 10000).' },
        avaliar: {
          type: 'string',
          description:
            "Opcional: JavaScript a correr na página no tamanho de computador, como corpo de uma função async (ex.: document.querySelector('#menu').click(); await new Promise(r => setTimeout(r, 300)); return getComputedStyle(document.querySelector('nav')).display).",
        },
      },
      required: ['alvo'],
    },
    async run(args, ctx) {
      // The target may come under the names models often give it instead.
      const named = ['alvo', 'path', 'url'].find((name) => args[name] !== undefined && args[name] !== null) ?? 'alvo';
      const target = resolvePageTarget(textArg(args, named));
      if ('error' in target) return { output: target.error, isError: true };
      if (target.ficheiro !== null && !(await adapter.existe(target.ficheiro, ctx).catch(() => false))) {
        return { output: `ver_pagina: não encontrei ${target.ficheiro} no projeto.`, isError: true };
      }
      const sizes = chosenSizes(args.tamanhos);
      const wait = waitOf(args.esperar_ms);
      const avaliar = textArg(args, 'avaliar');
      const snippet = avaliar.trim() !== '' ? avaliar : undefined;

      let handle;
      try {
        handle = await adapter.abrirBrowser(ctx.signal);
      } catch (error) {
        return { output: `ver_pagina: ${(error as Error).message}`, isError: true };
      }
      const client = new CdpClient(handle);
      // A cancelled run lets go of the browser at once and stops waiting for its answers.
      const onAbort = () => {
        handle.fechar(true);
        client.encerrar(cancelled.output);
      };
      ctx.signal.addEventListener('abort', onAbort, { once: true });
      try {
        ctx.report?.(`A ver ${target.ficheiro ?? target.url}…`);
        const results = await Promise.all(sizes.map((size, k) => checkPageAtSize(client, adapter, ctx, target.url, size, wait, k === 0 ? snippet : undefined)));
        if (ctx.signal.aborted) return cancelled;
        return { output: pageReport(target.ficheiro ?? target.url, results) };
      } catch (error) {
        if (ctx.signal.aborted) return cancelled;
        return { output: `ver_pagina: o browser falhou — ${(error as Error).message}`, isError: true };
      } finally {
        ctx.signal.removeEventListener('abort', onAbort);
        handle.fechar(ctx.signal.aborted);
      }
    },
  };
}
