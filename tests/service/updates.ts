// The update feed and its archives, served from files that a test prepares.
import { createReadStream } from 'node:fs';
import { readFile, stat } from 'node:fs/promises';
import { join } from 'node:path';
import { HttpError } from './http.ts';
import type { Ctx, Route } from './context.ts';

const ARCHIVE_NAME = /^[A-Za-z0-9][A-Za-z0-9._-]*$/;

function missing(): never {
  throw new HttpError(404, 'Não encontrado.');
}

// Read on every request, so a test may rewrite the feed between checks.
async function feed(ctx: Ctx): Promise<void> {
  const set = ctx.svc.controls.feed;
  const file = ctx.svc.options.feedFile;
  if (!set && !file) missing();
  const text = set ? Buffer.from(JSON.stringify(set)) : await readFile(file!).catch(missing);
  ctx.res.writeHead(200, {
    'content-type': 'application/json; charset=utf-8',
    'content-length': String(text.length),
    'cache-control': 'no-store',
  });
  ctx.res.end(text);
}

async function archive(ctx: Ctx): Promise<void> {
  const folder = ctx.svc.options.archiveDir;
  const name = ctx.params[0];
  // One plain file name inside the folder: no separators, no leading dot.
  if (!folder || !ARCHIVE_NAME.test(name)) missing();
  const path = join(folder, name);
  const info = await stat(path).catch(missing);
  if (!info.isFile()) missing();
  ctx.res.writeHead(200, {
    'content-type': name.endsWith('.gz') ? 'application/gzip' : 'application/octet-stream',
    'content-length': String(info.size),
    'cache-control': 'no-store',
  });
  createReadStream(path).pipe(ctx.res);
}

export const updateRoutes: Route[] = [
  { method: 'GET', path: /^\/descargas\/desktop\/latest\.json$/, auth: false, run: feed },
  { method: 'GET', path: /^\/descargas\/desktop\/([^/]+)$/, auth: false, run: archive },
];
