// What the page check opens: a page of the project, served under an internal origin, or a page
// of a server running on this computer.

export const projectOrigin = 'http://projeto.localhost';

export type PageSizeKey = 'computador' | 'telemovel';

export interface PageSize {
  nome: string;
  width: number;
  height: number;
  mobile: boolean;
}

export const pageSizes: Record<PageSizeKey, PageSize> = {
  computador: { nome: 'Computador', width: 1440, height: 900, mobile: false },
  telemovel: { nome: 'Telemóvel', width: 390, height: 844, mobile: true },
};

export type PageTarget = { url: string; ficheiro: string | null } | { error: string };

const localHosts = new Set(['localhost', '127.0.0.1', '::1', '0.0.0.0']);

export function resolvePageTarget(input: string): PageTarget {
  const alvo = input.trim();
  if (alvo === '') return { error: 'ver_pagina: falta o alvo (um .html do projeto ou http://localhost:PORTA).' };
  if (/^https?:\/\//i.test(alvo)) {
    let url: URL;
    try {
      url = new URL(alvo);
    } catch {
      return { error: `ver_pagina: URL inválido: ${alvo}` };
    }
    const host = url.hostname.replace(/^\[/, '').replace(/\]$/, '');
    if (!localHosts.has(host) && !host.endsWith('.localhost')) {
      return { error: 'ver_pagina só abre páginas do projeto ou de um servidor local (localhost). Para ler uma página da internet usa o fetch_url.' };
    }
    return { url: url.href.replace('//0.0.0.0', '//127.0.0.1'), ficheiro: null };
  }
  if (/^file:\/\//i.test(alvo)) return { error: 'ver_pagina: dá o caminho relativo ao projeto, não um file://.' };
  let path = alvo.replace(/\\/g, '/').replace(/^\.\//, '');
  if (path.startsWith('/') || /^[A-Za-z]:\//.test(path) || path.split('/').includes('..')) {
    return { error: 'ver_pagina: usa um caminho relativo à raiz do projeto (ex.: index.html ou site/index.html).' };
  }
  if (path === '' || path.endsWith('/')) path += 'index.html';
  return { url: `${projectOrigin}/${path.split('/').map(encodeURIComponent).join('/')}`, ficheiro: path };
}

const contentTypes: Record<string, string> = {
  html: 'text/html; charset=utf-8',
  htm: 'text/html; charset=utf-8',
  css: 'text/css; charset=utf-8',
  js: 'text/javascript; charset=utf-8',
  mjs: 'text/javascript; charset=utf-8',
  cjs: 'text/javascript; charset=utf-8',
  json: 'application/json; charset=utf-8',
  map: 'application/json; charset=utf-8',
  svg: 'image/svg+xml',
  png: 'image/png',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  gif: 'image/gif',
  webp: 'image/webp',
  avif: 'image/avif',
  ico: 'image/x-icon',
  woff: 'font/woff',
  woff2: 'font/woff2',
  ttf: 'font/ttf',
  otf: 'font/otf',
  mp3: 'audio/mpeg',
  wav: 'audio/wav',
  ogg: 'audio/ogg',
  mp4: 'video/mp4',
  webm: 'video/webm',
  glb: 'model/gltf-binary',
  gltf: 'model/gltf+json',
  wasm: 'application/wasm',
  txt: 'text/plain; charset=utf-8',
  xml: 'application/xml',
};

export function contentTypeOf(path: string): string {
  const extension = /\.([A-Za-z0-9]+)$/.exec(path)?.[1].toLowerCase();
  return (extension !== undefined && Object.hasOwn(contentTypes, extension) && contentTypes[extension]) || 'application/octet-stream';
}
