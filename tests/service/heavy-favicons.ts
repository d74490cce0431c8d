// Site icons made to swamp a client: every icon of a domain under `.pesado.example` is a PNG
// header followed by `bytes` bytes in all, its last byte held back `holdMs` (with or without a
// declared length); and the sources of a reply, each on a site of its own among them.
// POST /__test/favicons-pesados {bytes?, holdMs?, declared?} sets them until the next reset.
import type { ServerResponse } from 'node:http';
import { jsonBody, type Ctx, type Route } from './context.ts';
import { HttpError, sendEmpty, type JsonObject } from './http.ts';

interface HeavyIcons {
  bytes: number;
  holdMs: number;
  declared: boolean;
}

const defaults: HeavyIcons = { bytes: 31 * 1024 * 1024, holdMs: 25_000, declared: true };
// By the controls object, which a reset replaces.
const settings = new WeakMap<object, HeavyIcons>();

export const isHeavyIconDomain = (domain: string) => domain.endsWith('.pesado.example');

export const heavySources = (count: number): JsonObject[] =>
  Array.from({ length: count }, (_, i) => ({
    chunkId: `pesada-${i + 1}`,
    index: i + 1,
    title: `Fonte pesada ${i + 1}`,
    url: `https://fonte-${i + 1}.pesado.example/artigo`,
  }));

// A 16 × 16 PNG's signature and header: what a check of the header reads as a small image.
const pngHead = Buffer.from('89504e470d0a1a0a0000000d49484452000000100000001008060000001f f3ff61'.replace(/ /g, ''), 'hex');
const block = Buffer.alloc(1024 * 1024);

// Writes `size` bytes of zeros after what was written, as fast as the client takes them.
async function writeZeros(res: ServerResponse, size: number): Promise<void> {
  for (let left = size; left > 0 && !res.destroyed; ) {
    const piece = block.subarray(0, Math.min(left, block.length));
    left -= piece.length;
    if (!res.write(piece)) await new Promise((done) => res.once('drain', done).once('close', done));
  }
}

export async function sendHeavyIcon(ctx: Ctx): Promise<void> {
  const { bytes, holdMs, declared } = settings.get(ctx.svc.controls) ?? defaults;
  const { res } = ctx;
  res.writeHead(200, { 'content-type': 'image/png', 'cache-control': 'no-store', ...(declared ? { 'content-length': bytes } : {}) });
  res.write(pngHead.subarray(0, Math.min(bytes, pngHead.length)));
  await writeZeros(res, Math.max(0, bytes - pngHead.length - 1));
  if (res.destroyed) return;
  await new Promise<void>((done) => {
    const timer = setTimeout(done, holdMs);
    res.once('close', () => {
      clearTimeout(timer);
      done();
    });
  });
  if (!res.destroyed) res.end(bytes > pngHead.length ? Buffer.alloc(1) : undefined);
}

function setHeavyIcons(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const number = (key: string, max: number, fallback: number) => {
    const value = body[key] ?? fallback;
    if (typeof value !== 'number' || !Number.isInteger(value) || value < 0 || value > max) throw new HttpError(400, `O campo ${key} tem de ser um inteiro de 0 a ${max}.`);
    return value;
  };
  settings.set(ctx.svc.controls, {
    bytes: number('bytes', 1024 * 1024 * 1024, defaults.bytes),
    holdMs: number('holdMs', 120_000, defaults.holdMs),
    declared: body.declared === undefined ? defaults.declared : body.declared === true,
  });
  sendEmpty(ctx.res);
}

export const heavyIconRoutes: Route[] = [{ method: 'POST', path: /^\/__test\/favicons-pesados$/, auth: false, run: setHeavyIcons }];
