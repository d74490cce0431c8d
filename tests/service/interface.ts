// Look-ups for the generative blocks: pictures and pages for recommendations, deterministic by
// query. A query with "sem resultado" finds nothing to show.
import { HttpError, foldText, sendJson, type JsonObject } from './http.ts';
import { jsonBody, type Route } from './context.ts';

const MAX_QUERIES = 8;

const slugOf = (query: string) =>
  foldText(query)
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-|-$/g, '')
    .slice(0, 40) || 'pesquisa';

export function recommendationFor(query: string): JsonObject {
  if (foldText(query).includes('sem resultado')) return {};
  const slug = slugOf(query);
  return { url: `https://www.${slug}.example/`, dominio: `${slug}.example`, imagem: `/api/interface/imagens/${slug}.svg` };
}

// A small picture with the slug's initial on a colour of its own.
function picture(slug: string): string {
  let hue = 0;
  for (const ch of slug) hue = (hue * 31 + ch.charCodeAt(0)) % 360;
  const initial = slug.charAt(0).toUpperCase();
  return `<svg xmlns="http://www.w3.org/2000/svg" width="96" height="96" viewBox="0 0 96 96"><rect width="96" height="96" fill="hsl(${hue} 55% 55%)"/><text x="48" y="62" font-size="44" text-anchor="middle" fill="#fff" font-family="sans-serif">${initial}</text></svg>`;
}

export const interfaceRoutes: Route[] = [
  {
    method: 'POST',
    path: /^\/api\/interface\/recomendacoes$/,
    auth: true,
    run: (ctx) => {
      const { consultas } = jsonBody(ctx);
      if (!Array.isArray(consultas) || consultas.length === 0 || consultas.length > MAX_QUERIES || !consultas.every((q) => typeof q === 'string')) {
        throw new HttpError(400, `consultas: de 1 a ${MAX_QUERIES} textos.`);
      }
      sendJson(ctx.res, 200, { itens: (consultas as string[]).map(recommendationFor) });
    },
  },
  {
    // Pictures load as images, without the app's credential.
    method: 'GET',
    path: /^\/api\/interface\/imagens\/([a-z0-9-]+)\.svg$/,
    auth: false,
    run: (ctx) => {
      ctx.res.writeHead(200, { 'content-type': 'image/svg+xml', 'cache-control': 'no-store' });
      ctx.res.end(picture(ctx.params[0]));
    },
  },
];
