// What the app does with replies and conversations besides chatting: feedback on a reply, a public
// share link, exports as PDF, Markdown or JSON, and the library's saved documents. Kept beside the
// store, per store, so a reset forgets them with everything else.
import { HttpError, optionalString, requiredString, sendEmpty, sendJson, type Json, type JsonObject } from './http.ts';
import { jsonBody, type Ctx, type Route } from './context.ts';
import { digest43, nextId, nowIso, owned, ownConversation, thread, type Conversation, type Store } from './store.ts';

const MAX_COMMENT = 1000;
const REASONS = ['incorreta', 'incompleta', 'ofensiva', 'insegura', 'outro'];
// A conversation longer than this (in characters) is refused as PDF, as the service does.
const MAX_PDF_CHARS = 20_000;
const FORMATS = ['pdf', 'md', 'json'] as const;

// A reply that is one fenced SVG of 248 bytes whose filter, drawn, would hold the app for minutes:
// a thousand octaves of noise over 4000 × 4000.
export function noisySvgReply(): string {
  const svg = '<svg xmlns="http://www.w3.org/2000/svg" width="4000" height="4000"><filter id="r"><feTurbulence type="fractalNoise" baseFrequency="0.01" numOctaves="1000"/></filter><rect width="4000" height="4000" filter="url(#r)"/></svg>';
  return ['```svg', svg, '```'].join('\n');
}

// A reply that is one fenced HTML page, for the canvas and its preview.
export const HTML_PAGE_REPLY = [
  '```html',
  '<!doctype html>',
  '<html lang="pt">',
  '<body>',
  '  <h1>Olá, canvas</h1>',
  '  <p>Uma página pequena para pré-visualizar.</p>',
  '</body>',
  '</html>',
  '```',
].join('\n');

interface Artifact {
  id: string;
  userId: string;
  title: string;
  kind: string;
  language: string | null;
  content: string;
  createdAt: string;
  updatedAt: string;
}

interface Extras {
  shares: Map<string, string>;
  artifacts: Map<string, Artifact>;
}

const extrasOf = new WeakMap<Store, Extras>();

function extras(store: Store): Extras {
  let found = extrasOf.get(store);
  if (!found) {
    found = { shares: new Map(), artifacts: new Map() };
    extrasOf.set(store, found);
  }
  return found;
}

// --- feedback ---

function feedback(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const messageId = requiredString(body, 'messageId');
  const message = ctx.svc.store.messages.get(messageId);
  const conversation = message && ctx.svc.store.conversations.get(message.conversationId);
  if (!message || message.role !== 'assistant' || conversation?.userId !== ctx.user.id) {
    throw new HttpError(404, 'Mensagem não encontrada.');
  }
  if (!(body.rating === null || body.rating === 'up' || body.rating === 'down')) {
    throw new HttpError(400, 'rating: "up", "down" ou null.');
  }
  const motivo = optionalString(body, 'motivo');
  if (motivo !== undefined && !REASONS.includes(motivo)) throw new HttpError(400, 'Motivo desconhecido.');
  const comentario = optionalString(body, 'comentario');
  if (comentario !== undefined && comentario.length > MAX_COMMENT) {
    throw new HttpError(400, `O comentário tem no máximo ${MAX_COMMENT} caracteres.`);
  }
  if (body.denuncia !== undefined && body.denuncia !== true) throw new HttpError(400, 'denuncia: true ou ausente.');
  if (body.denuncia === true && motivo === undefined) throw new HttpError(400, 'Uma denúncia precisa de um motivo.');
  sendJson(ctx.res, 200, { ok: true });
}

// --- share links ---

function shareUrl(ctx: Ctx, token: string): string {
  return `http://${ctx.req.headers.host ?? '127.0.0.1'}/partilha/${token}`;
}

function sharedConversation(ctx: Ctx): Conversation {
  const conversation = ownConversation(ctx.svc.store, ctx.user.id, ctx.params[0]);
  if (conversation.temporary) throw new HttpError(400, 'Uma conversa temporária não se partilha.');
  return conversation;
}

function getShare(ctx: Ctx): void {
  const token = extras(ctx.svc.store).shares.get(sharedConversation(ctx).id);
  sendJson(ctx.res, 200, token ? { url: shareUrl(ctx, token) } : {});
}

function createShare(ctx: Ctx): void {
  const { store } = ctx.svc;
  const { shares } = extras(store);
  const conversation = sharedConversation(ctx);
  let token = shares.get(conversation.id);
  if (!token) {
    token = digest43(`share:${nextId(store, 'share')}`);
    shares.set(conversation.id, token);
  }
  sendJson(ctx.res, 200, { url: shareUrl(ctx, token) });
}

function revokeShare(ctx: Ctx): void {
  extras(ctx.svc.store).shares.delete(sharedConversation(ctx).id);
  sendEmpty(ctx.res);
}

// --- exports ---

function asciiName(name: string): string {
  return name.replace(/[^\x20-\x7e]|["\\/]/g, '_');
}

function markdownOf(store: Store, conversation: Conversation): string {
  const turns = thread(store, conversation).map((m) => `## ${m.role === 'user' ? 'Tu' : 'VeboChat'}\n\n${m.text}`);
  return `# ${conversation.title}\n\n${turns.join('\n\n')}\n`;
}

// A one-page PDF of plain lines in a standard font: enough for a viewer to open it.
export function pdfOf(text: string): Buffer {
  const lines = text
    .split('\n')
    .slice(0, 60)
    .map((line) => line.normalize('NFD').replace(/[^\x20-\x7e]/g, '').replace(/[()\\]/g, (c) => `\\${c}`));
  const stream = `BT /F1 10 Tf 40 800 Td 12 TL ${lines.map((l) => `(${l}) Tj T*`).join(' ')} ET`;
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>',
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>',
    `<< /Length ${Buffer.byteLength(stream)} >>\nstream\n${stream}\nendstream`,
  ];
  let out = '%PDF-1.4\n';
  const offsets: number[] = [];
  objects.forEach((body, i) => {
    offsets.push(Buffer.byteLength(out));
    out += `${i + 1} 0 obj\n${body}\nendobj\n`;
  });
  const xref = Buffer.byteLength(out);
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  out += offsets.map((o) => `${String(o).padStart(10, '0')} 00000 n \n`).join('');
  out += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(out, 'latin1');
}

function exportConversation(ctx: Ctx): void {
  const { store } = ctx.svc;
  const conversation = ownConversation(store, ctx.user.id, ctx.params[0]);
  const format = ctx.url.searchParams.get('format') ?? '';
  if (!(FORMATS as readonly string[]).includes(format)) throw new HttpError(400, 'format: pdf, md ou json.');
  const markdown = markdownOf(store, conversation);
  let body: Buffer;
  let type: string;
  if (format === 'json') {
    const messages: Json[] = thread(store, conversation).map((m) => ({ role: m.role, text: m.text, createdAt: m.createdAt }));
    body = Buffer.from(JSON.stringify({ title: conversation.title, messages }, null, 2));
    type = 'application/json; charset=utf-8';
  } else if (format === 'md') {
    body = Buffer.from(markdown);
    type = 'text/markdown; charset=utf-8';
  } else {
    if (markdown.length > MAX_PDF_CHARS) {
      sendJson(ctx.res, 413, { error: 'Conversa demasiado longa para PDF.', code: 'export_too_large' });
      return;
    }
    body = pdfOf(markdown);
    type = 'application/pdf';
  }
  const name = `${conversation.title}.${format}`;
  ctx.res.writeHead(200, {
    'content-type': type,
    'content-length': String(body.length),
    'content-disposition': `attachment; filename="${asciiName(name)}"; filename*=UTF-8''${encodeURIComponent(name)}`,
    'cache-control': 'no-store',
  });
  ctx.res.end(body);
}

// --- library ---

function artifactView(a: Artifact): JsonObject {
  return { id: a.id, title: a.title, kind: a.kind, language: a.language, content: a.content, createdAt: a.createdAt, updatedAt: a.updatedAt };
}

function listArtifacts(ctx: Ctx): void {
  const mine = [...extras(ctx.svc.store).artifacts.values()].filter((a) => a.userId === ctx.user.id).reverse();
  sendJson(ctx.res, 200, { artifacts: mine.map(artifactView) });
}

function createArtifact(ctx: Ctx): void {
  const { store } = ctx.svc;
  const body = jsonBody(ctx);
  const kind = requiredString(body, 'kind');
  if (kind !== 'code' && kind !== 'markdown') throw new HttpError(400, 'kind: "code" ou "markdown".');
  const at = nowIso(store);
  const artifact: Artifact = {
    id: nextId(store, 'a'),
    userId: ctx.user.id,
    title: requiredString(body, 'title'),
    kind,
    language: optionalString(body, 'language') ?? null,
    content: requiredString(body, 'content'),
    createdAt: at,
    updatedAt: at,
  };
  extras(store).artifacts.set(artifact.id, artifact);
  sendJson(ctx.res, 201, { artifact: artifactView(artifact) });
}

function updateArtifact(ctx: Ctx): void {
  const { store } = ctx.svc;
  const artifact = owned(extras(store).artifacts, ctx.user.id, ctx.params[0], 'Documento não encontrado.');
  const body = jsonBody(ctx);
  const title = optionalString(body, 'title');
  const content = optionalString(body, 'content');
  if (title !== undefined) artifact.title = title;
  if (content !== undefined) artifact.content = content;
  artifact.updatedAt = nowIso(store);
  sendJson(ctx.res, 200, { artifact: artifactView(artifact) });
}

function removeArtifact(ctx: Ctx): void {
  const { artifacts } = extras(ctx.svc.store);
  artifacts.delete(owned(artifacts, ctx.user.id, ctx.params[0], 'Documento não encontrado.').id);
  sendEmpty(ctx.res);
}

export const replyActionRoutes: Route[] = [
  { method: 'POST', path: /^\/api\/feedback$/, auth: true, run: feedback },
  { method: 'GET', path: /^\/api\/conversations\/([^/]+)\/share$/, auth: true, run: getShare },
  { method: 'POST', path: /^\/api\/conversations\/([^/]+)\/share$/, auth: true, run: createShare },
  { method: 'DELETE', path: /^\/api\/conversations\/([^/]+)\/share$/, auth: true, run: revokeShare },
  { method: 'GET', path: /^\/api\/conversations\/([^/]+)\/export$/, auth: true, run: exportConversation },
  { method: 'GET', path: /^\/api\/artifacts$/, auth: true, run: listArtifacts },
  { method: 'POST', path: /^\/api\/artifacts$/, auth: true, run: createArtifact },
  { method: 'PATCH', path: /^\/api\/artifacts\/([^/]+)$/, auth: true, run: updateArtifact },
  { method: 'DELETE', path: /^\/api\/artifacts\/([^/]+)$/, auth: true, run: removeArtifact },
];
