// File upload (multipart form) and download of the account's files.
import { once } from 'node:events';
import { HttpError, sendEmpty, sendJson } from './http.ts';
import { jsonBody, type Ctx, type Route } from './context.ts';
import { nextId, ownConversation, owned } from './store.ts';
import { sentHostileDownload } from './hostile-downloads.ts';

export interface FormPart {
  name: string;
  fileName: string | null;
  mediaType: string;
  data: Buffer;
}

function boundaryOf(contentType: string | undefined): string {
  const match = /^multipart\/form-data;.*\bboundary=(?:"([^"]+)"|([^\s;]+))/i.exec(contentType ?? '');
  if (!match) throw new HttpError(400, 'Esperava um formulário multipart.');
  return match[1] ?? match[2];
}

// Browsers escape a quote and line ends inside names as %22, %0D and %0A.
function headerParam(header: string, key: string): string | null {
  const match = new RegExp(`;\\s*${key}="([^"]*)"`, 'i').exec(header);
  if (!match) return null;
  return match[1].replace(/%22/g, '"').replace(/%0D|%0A/gi, ' ');
}

// Splits a multipart/form-data body into its parts.
export function parseMultipart(body: Buffer, contentType: string | undefined): FormPart[] {
  const delimiter = Buffer.from(`--${boundaryOf(contentType)}`);
  const parts: FormPart[] = [];
  let at = body.indexOf(delimiter);
  if (at < 0) throw new HttpError(400, 'Formulário multipart sem partes.');
  for (;;) {
    at += delimiter.length;
    if (body.subarray(at, at + 2).toString('latin1') === '--') return parts;
    const headerEnd = body.indexOf('\r\n\r\n', at);
    const next = body.indexOf(delimiter, headerEnd);
    if (headerEnd < 0 || next < 0) throw new HttpError(400, 'Formulário multipart incompleto.');
    const headers = body.subarray(at, headerEnd).toString('utf8').trim().split('\r\n');
    const disposition = headers.find((h) => /^content-disposition:/i.test(h)) ?? '';
    const type = headers.find((h) => /^content-type:/i.test(h));
    parts.push({
      name: headerParam(disposition, 'name') ?? '',
      fileName: headerParam(disposition, 'filename'),
      mediaType: type ? type.replace(/^content-type:\s*/i, '').trim() : 'text/plain',
      // The data ends before the CRLF that precedes the next delimiter.
      data: body.subarray(headerEnd + 4, next - 2),
    });
    at = next;
  }
}

function upload(ctx: Ctx): void {
  const { store } = ctx.svc;
  const parts = parseMultipart(ctx.rawBody, ctx.req.headers['content-type']);
  const file = parts.find((p) => p.name === 'file' && p.fileName !== null);
  if (!file) throw new HttpError(400, 'Falta o ficheiro.');
  const conversationId = parts.find((p) => p.name === 'conversationId')?.data.toString('utf8');
  if (conversationId) ownConversation(store, ctx.user.id, conversationId);
  const fileName = file.fileName?.trim() || 'ficheiro';
  const stored = { id: nextId(store, 'f'), userId: ctx.user.id, fileName, mediaType: file.mediaType, bytes: Buffer.from(file.data) };
  store.files.set(stored.id, stored);
  sendJson(ctx.res, 200, {
    attachment: { id: stored.id, fileName, mediaType: stored.mediaType, size: stored.bytes.length },
  });
}

// An ASCII name in `filename` for simple readers, the exact one in `filename*`.
function contentDisposition(fileName: string): string {
  const ascii = fileName.replace(/[^\x20-\x7e]|["\\]/g, '_');
  return `attachment; filename="${ascii}"; filename*=UTF-8''${encodeURIComponent(fileName)}`;
}

async function download(ctx: Ctx): Promise<void> {
  const file = owned(ctx.svc.store.files, ctx.user.id, ctx.params[0], 'Ficheiro não encontrado.');
  if (await sentHostileDownload(ctx, file.id)) return;
  const length = Math.max(file.bytes.length, file.padTo ?? 0);
  const { res } = ctx;
  res.writeHead(200, {
    'content-type': file.mediaType,
    ...(file.undeclared ? {} : { 'content-length': String(length) }),
    'content-disposition': contentDisposition(file.fileName),
    'cache-control': 'no-store',
  });
  if (length === file.bytes.length) {
    res.end(file.bytes);
    return;
  }
  // A padded file is written a megabyte at a time, at the reader's pace, until it goes away.
  res.write(file.bytes);
  const zeros = Buffer.alloc(1024 * 1024);
  const closed = new Promise((done) => res.once('close', done));
  for (let left = length - file.bytes.length; left > 0 && !res.destroyed; left -= zeros.length) {
    if (!res.write(left < zeros.length ? zeros.subarray(0, left) : zeros)) await Promise.race([once(res, 'drain'), closed]);
  }
  res.end();
}

// Makes an uploaded file far larger than it is (a service file of gigabytes).
function padFile(ctx: Ctx): void {
  const file = ctx.svc.store.files.get(ctx.params[0]);
  if (!file) throw new HttpError(404, 'Ficheiro não encontrado.');
  const body = jsonBody(ctx);
  if (typeof body.bytes !== 'number' || !Number.isSafeInteger(body.bytes) || body.bytes < 0) throw new HttpError(400, 'O campo bytes tem de ser um inteiro.');
  file.padTo = body.bytes;
  file.undeclared = body.undeclared === true;
  sendEmpty(ctx.res);
}

export const fileRoutes: Route[] = [
  { method: 'POST', path: /^\/api\/files\/upload$/, auth: true, run: upload },
  { method: 'GET', path: /^\/api\/files\/([^/]+)$/, auth: true, run: download },
  { method: 'POST', path: /^\/__test\/files\/([^/]+)\/padding$/, auth: false, run: padFile },
];
