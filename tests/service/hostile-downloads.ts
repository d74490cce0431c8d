// Files of the account served as no save should ever finish: an endless body (a megabyte at a
// time, as fast as the client takes it, no declared length) or one that drips a byte a second.
// POST /__test/transferencias-hostis {fileId, corpo?: 'sem-fim' | 'gota', nome?} marks an
// uploaded file until the next reset; `nome` renames it (control characters kept as given).
import type { ServerResponse } from 'node:http';
import { once } from 'node:events';
import { jsonBody, type Ctx, type Route } from './context.ts';
import { HttpError, sendEmpty } from './http.ts';

type Body = 'sem-fim' | 'gota';

// By the controls object, which a reset replaces.
const marked = new WeakMap<object, Map<string, Body>>();

const block = Buffer.alloc(1024 * 1024, 0x61);

async function sendEndless(res: ServerResponse): Promise<void> {
  const closed = new Promise((done) => res.once('close', done));
  while (!res.destroyed) {
    if (!res.write(block)) await Promise.race([once(res, 'drain'), closed]);
  }
}

async function sendDrip(res: ServerResponse): Promise<void> {
  while (!res.destroyed) {
    res.write('a');
    await new Promise((done) => setTimeout(done, 1000));
  }
}

// Serves the file as marked; false when it is not, for the ordinary download to answer.
export async function sentHostileDownload(ctx: Ctx, fileId: string): Promise<boolean> {
  const body = marked.get(ctx.svc.controls)?.get(fileId);
  if (!body) return false;
  ctx.res.writeHead(200, { 'content-type': 'application/octet-stream', 'cache-control': 'no-store' });
  await (body === 'sem-fim' ? sendEndless(ctx.res) : sendDrip(ctx.res));
  return true;
}

function markFile(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const file = typeof body.fileId === 'string' ? ctx.svc.store.files.get(body.fileId) : undefined;
  if (!file) throw new HttpError(404, 'Ficheiro não encontrado.');
  if (body.corpo !== undefined && body.corpo !== 'sem-fim' && body.corpo !== 'gota') throw new HttpError(400, 'O campo corpo tem de ser "sem-fim" ou "gota".');
  if (body.nome !== undefined && typeof body.nome !== 'string') throw new HttpError(400, 'O campo nome tem de ser texto.');
  if (body.corpo) {
    const map = marked.get(ctx.svc.controls) ?? new Map<string, Body>();
    marked.set(ctx.svc.controls, map.set(file.id, body.corpo));
  }
  if (body.nome !== undefined) file.fileName = body.nome;
  sendEmpty(ctx.res);
}

export const hostileDownloadRoutes: Route[] = [{ method: 'POST', path: /^\/__test\/transferencias-hostis$/, auth: false, run: markFile }];
