// The files of cloud tasks: the session's list with each file's previews (page images and a PDF
// rendering), the previews themselves, saving a file to the library, and the site icons the task
// views ask for. Tests add files through /__test/work/tasks/<id>/files: images are real PNGs of
// the size asked (or a hostile image by name), page images one colour per page (or a hostile
// image), PDF renderings a one-page PDF of the text.
import { createHash } from 'node:crypto';
import { HttpError, sendJson, type Json, type JsonObject } from './http.ts';
import { jsonBody, type Ctx, type Route } from './context.ts';
import { hostileImages, solidPng } from './crafted-images.ts';
import { craftedPdf, hugeImagePdf, noiseImagesPdf, noiseShadingPdf, threePagePdf } from './crafted-pdf.ts';
import { nextId, type Store } from './store.ts';
import { workState } from './work.ts';
import { emit, ownSession, sessionEvents, taskById } from './work-tasks.ts';
import { addDocument } from './pages.ts';
import { isHeavyIconDomain, sendHeavyIcon } from './heavy-favicons.ts';
import { pdfOf } from './reply-actions.ts';

// What the service knows of a file beyond its bytes; files scripted without it get the defaults.
interface FileExtras {
  origem: 'servidor' | 'sandbox';
  paginas: number;
  pdf: boolean;
  largura?: number;
  altura?: number;
  naBiblioteca: boolean;
  // What the PDF rendering holds instead of the plain PDF of the text (a test of what the app
  // does with it), sent as `pdfType` (an HTML page when absent).
  pdfBytes?: Buffer;
  pdfType?: string;
  // What the page images hold instead of one colour each.
  pageBytes?: { mime: string; bytes: Buffer };
}

const extrasByStore = new WeakMap<Store, Map<string, FileExtras>>();

function extrasMap(store: Store): Map<string, FileExtras> {
  let extras = extrasByStore.get(store);
  if (!extras) {
    extras = new Map();
    extrasByStore.set(store, extras);
  }
  return extras;
}

const previewPages = 3;
const largestSide = 2_000;
const pageColours: [number, number, number][] = [
  [66, 133, 244],
  [52, 168, 83],
  [251, 188, 5],
];

const side = (value: Json | undefined, fallback: number) => Math.min(largestSide, Math.max(1, Math.floor(Number(value) || fallback)));

function extrasOf(store: Store, id: string, mime: string): FileExtras {
  const map = extrasMap(store);
  let extras = map.get(id);
  if (!extras) {
    extras = { origem: 'servidor', paginas: mime.startsWith('image/') ? 1 : 0, pdf: false, naBiblioteca: false };
    map.set(id, extras);
  }
  return extras;
}

function ownFile(ctx: Ctx): { bytes: Buffer; nome: string; mime: string; extras: FileExtras } {
  const file = workState(ctx.svc.store).files.get(ctx.params[0]);
  if (!file || file.userId !== ctx.user.id) throw new HttpError(404, 'Ficheiro não encontrado.');
  return { ...file, extras: extrasOf(ctx.svc.store, file.id, file.mime) };
}

// Every file of the session's "ficheiro" events, with what the service knows of it.
function sessionFiles(ctx: Ctx): void {
  const session = ownSession(ctx);
  const { store } = ctx.svc;
  const files = sessionEvents(store, session.id)
    .filter((event) => event.tipo === 'ficheiro')
    .map((event): JsonObject => {
      const id = String(event.id);
      const url = `/api/work/files/${encodeURIComponent(id)}`;
      const extras = extrasOf(store, id, String(event.mime));
      const bytes = workState(store).files.get(id)?.bytes ?? Buffer.alloc(0);
      return {
        id,
        sessaoId: session.id,
        tarefa: (event.tarefa as string) ?? null,
        nome: event.nome as string,
        mime: event.mime as string,
        tamanho: bytes.length,
        sha256: createHash('sha256').update(bytes).digest('hex'),
        origem: extras.origem,
        criadoEm: event.em,
        url,
        previa: { pdf: extras.pdf ? `${url}/preview/pdf` : null, paginas: Array.from({ length: Math.min(extras.paginas, previewPages) }, (_, i) => `${url}/preview/${i + 1}`) },
        naBiblioteca: extras.naBiblioteca,
        ...(extras.largura && extras.altura ? { largura: extras.largura, altura: extras.altura } : {}),
      };
    });
  sendJson(ctx.res, 200, { ficheiros: files });
}

function sendBytes(ctx: Ctx, type: string, bytes: Buffer): void {
  ctx.res.writeHead(200, { 'content-type': type, 'content-length': bytes.length, 'cache-control': 'no-store' });
  ctx.res.end(bytes);
}

// Page n of a file: the image itself for an image, else one colour per page.
function pageImage(ctx: Ctx): void {
  const file = ownFile(ctx);
  const page = Number(ctx.params[1]);
  if (!Number.isInteger(page) || page < 1 || page > Math.min(file.extras.paginas, previewPages)) throw new HttpError(404, 'Página sem pré-visualização.');
  if (file.mime.startsWith('image/')) return sendBytes(ctx, file.mime, file.bytes);
  if (file.extras.pageBytes) return sendBytes(ctx, file.extras.pageBytes.mime, file.extras.pageBytes.bytes);
  sendBytes(ctx, 'image/png', solidPng(120, 160, pageColours[(page - 1) % pageColours.length]));
}

function pdfRendering(ctx: Ctx): void {
  const file = ownFile(ctx);
  if (!file.extras.pdf) throw new HttpError(404, 'Ficheiro sem PDF.');
  if (file.extras.pdfBytes) return sendBytes(ctx, file.extras.pdfType ?? 'text/html', file.extras.pdfBytes);
  sendBytes(ctx, 'application/pdf', pdfOf(`${file.nome}\n\n${file.bytes.toString('utf8')}`));
}

function saveToLibrary(ctx: Ctx): void {
  const file = ownFile(ctx);
  file.extras.naBiblioteca = true;
  const documento = addDocument(ctx.svc.store, ctx.user.id, { title: file.nome, fileName: file.nome, bytes: file.bytes.length });
  sendJson(ctx.res, 200, { documento });
}

// A site's icon: a coloured square from the domain's name; none for a domain holding "sem-icone";
// a heavy one for a domain under `.pesado.example` (heavy-favicons.ts).
function favicon(ctx: Ctx): void | Promise<void> {
  const domain = ctx.url.searchParams.get('domain') ?? '';
  if (domain === '' || domain.includes('sem-icone')) throw new HttpError(404, 'Sem ícone.');
  if (isHeavyIconDomain(domain)) return sendHeavyIcon(ctx);
  const hue = [...domain].reduce((sum, c) => (sum * 31 + c.charCodeAt(0)) % 360, 0);
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect width="16" height="16" rx="3" fill="hsl(${hue} 60% 45%)"/><text x="8" y="12" font-size="10" text-anchor="middle" fill="#fff">${domain[0].toUpperCase()}</text></svg>`;
  ctx.res.writeHead(200, { 'content-type': 'image/svg+xml', 'cache-control': 'max-age=3600' });
  ctx.res.end(svg);
}

// --- test controls ---

// PDF renderings a test can ask for by name: an ordinary three-page document, and files made to
// exhaust a previewer (memory, time, the size of what it answers).
const namedPdfs: Record<string, () => Buffer> = {
  'tres-paginas': threePagePdf,
  'imagem-enorme': hugeImagePdf,
  sombreado: () => noiseShadingPdf(),
  ruido: () => noiseImagesPdf(63 * 1024 * 1024),
};

function craftedRendering(ctx: Ctx, kind: Json | undefined): Buffer | undefined {
  if (kind === true) return craftedPdf(`http://${ctx.req.headers.host}/pdf-report`);
  return typeof kind === 'string' ? namedPdfs[kind]?.() : undefined;
}

// {files: [{nome, mime?, texto?, paginas?, pdf?, largura?, altura?, origem?, pdfHtml?, pdfCrafted?,
// imagem?, paginaImagem?}]}: the task made these files; each is announced by a "ficheiro" event.
// An image/png file is a PNG of largura × altura; `imagem` makes the file one of `hostileImages`
// (its name; `mime` defaults to its type) and `paginaImagem` the page images; `pdfHtml` makes the PDF rendering an HTML page instead; `pdfCrafted` makes it a
// PDF whose font carries script that reports to /pdf-report here if a viewer runs it (true), or
// one of `namedPdfs` (its name).
async function addFiles(ctx: Ctx): Promise<void> {
  const body = jsonBody(ctx);
  const { store } = ctx.svc;
  const task = taskById(store, ctx.params[0]);
  if (!task) throw new HttpError(404, 'Tarefa não encontrada.');
  const made: Json[] = [];
  for (const fields of Array.isArray(body.files) ? (body.files as JsonObject[]) : []) {
    const id = nextId(store, 'wf');
    const nome = String(fields.nome ?? 'ficheiro.txt');
    const hostile = hostileImages[String(fields.imagem)];
    const onPages = hostileImages[String(fields.paginaImagem)];
    const mime = String(fields.mime ?? hostile?.mime ?? 'text/plain');
    const image = mime === 'image/png' && !hostile;
    const largura = image || fields.largura !== undefined ? side(fields.largura, 64) : undefined;
    const altura = image || fields.altura !== undefined ? side(fields.altura, 48) : undefined;
    const bytes = hostile ? await hostile.bytes() : image ? solidPng(largura!, altura!, [200, 80, 60]) : Buffer.from(String(fields.texto ?? ''), 'utf8');
    workState(store).files.set(id, { id, userId: task.userId, nome, mime, bytes });
    const paginas = typeof fields.paginas === 'number' ? fields.paginas : mime.startsWith('image/') ? 1 : 0;
    const crafted = craftedRendering(ctx, fields.pdfCrafted);
    const pdf = fields.pdf === true || typeof fields.pdfHtml === 'string' || crafted !== undefined;
    const origem = fields.origem === 'sandbox' ? 'sandbox' : 'servidor';
    extrasMap(store).set(id, {
      origem,
      paginas,
      pdf,
      largura,
      altura,
      naBiblioteca: false,
      ...(typeof fields.pdfHtml === 'string' ? { pdfBytes: Buffer.from(fields.pdfHtml, 'utf8') } : {}),
      ...(crafted ? { pdfBytes: crafted, pdfType: 'application/pdf' } : {}),
      ...(onPages ? { pageBytes: { mime: onPages.mime, bytes: await onPages.bytes() } } : {}),
    });
    made.push(
      emit(store, task.sessionId, {
        tipo: 'ficheiro',
        id,
        nome,
        mime,
        tamanho: bytes.length,
        origem,
        tarefa: task.id,
        ...(typeof fields.paginas === 'number' ? { paginas } : {}),
        ...(pdf ? { pdf: true } : {}),
        ...(largura && altura ? { largura, altura } : {}),
      }),
    );
  }
  sendJson(ctx.res, 200, { events: made });
}

export const workFileRoutes: Route[] = [
  { method: 'GET', path: /^\/api\/work\/sessions\/([^/]+)\/files$/, auth: true, run: sessionFiles },
  { method: 'GET', path: /^\/api\/work\/files\/([^/]+)\/preview\/pdf$/, auth: true, run: pdfRendering },
  { method: 'GET', path: /^\/api\/work\/files\/([^/]+)\/preview\/(\d+)$/, auth: true, run: pageImage },
  { method: 'POST', path: /^\/api\/work\/files\/([^/]+)\/biblioteca$/, auth: true, run: saveToLibrary },
  { method: 'GET', path: /^\/api\/favicon$/, auth: false, run: favicon },
  { method: 'POST', path: /^\/__test\/work\/tasks\/([^/]+)\/files$/, auth: false, run: addFiles },
];
