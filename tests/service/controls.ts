// Controls for tests, under /__test/: no credential, never reachable from a web
// page (no CORS, and a POST must carry a JSON body, which forces a preflight).
import type { IncomingMessage } from 'node:http';
import { HttpError, optionalString, sendEmpty, sendJson, type Json, type JsonObject } from './http.ts';
import { jsonBody, newControls, type Ctx, type Recorded, type Route, type Service } from './context.ts';
import { findOrCreateUser, issueToken, makeClock, newStore, userView } from './store.ts';
import { cancelGenerations } from './chat.ts';
import { scriptedLength } from './replies.ts';
import { TEST_EMAIL, TEST_NAME } from './signin.ts';

const LOG_LIMIT = 1000;
const BODY_TEXT_LIMIT = 10_000;

function wholeNumber(body: JsonObject, key: string, min: number, max: number): number | undefined {
  const value = body[key];
  if (value === undefined) return undefined;
  if (typeof value !== 'number' || !Number.isInteger(value) || value < min || value > max) {
    throw new HttpError(400, `O campo ${key} tem de ser um inteiro de ${min} a ${max}.`);
  }
  return value;
}

function reset(ctx: Ctx): void {
  const { svc } = ctx;
  cancelGenerations(svc);
  svc.store = newStore(makeClock(svc.options.fixedNow));
  svc.controls = newControls(svc.options);
  svc.log = [];
  sendEmpty(ctx.res);
}

function createUser(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const email = optionalString(body, 'email') ?? TEST_EMAIL;
  const name = body.name === null ? null : (optionalString(body, 'name') ?? TEST_NAME);
  const { store } = ctx.svc;
  const user = findOrCreateUser(store, email, name);
  sendJson(ctx.res, 200, { user: userView(user), token: issueToken(store, user.id) });
}

function cut(ctx: Ctx): void {
  const body = jsonBody(ctx);
  ctx.svc.controls.cut = {
    afterChars: wholeNumber(body, 'afterChars', 0, 10_000_000) ?? 0,
    streams: wholeNumber(body, 'streams', 1, 1000) ?? 1,
  };
  sendEmpty(ctx.res);
}

function delay(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const { controls } = ctx.svc;
  controls.eventDelayMs = wholeNumber(body, 'eventMs', 0, 60_000) ?? controls.eventDelayMs;
  controls.headersDelayMs = wholeNumber(body, 'headersMs', 0, 60_000) ?? controls.headersDelayMs;
  sendEmpty(ctx.res);
}

function targetPath(body: JsonObject): string {
  const path = optionalString(body, 'path');
  if (!path?.startsWith('/')) throw new HttpError(400, 'O campo path tem de começar por "/".');
  return path;
}

function fail(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const path = targetPath(body);
  const headers = (body.headers ?? {}) as JsonObject;
  if (typeof headers !== 'object' || Array.isArray(headers) || Object.values(headers).some((v) => typeof v !== 'string')) {
    throw new HttpError(400, 'O campo headers tem de ser um objeto de textos.');
  }
  ctx.svc.controls.failures.push({
    path,
    method: optionalString(body, 'method')?.toUpperCase(),
    status: wholeNumber(body, 'status', 400, 599) ?? 500,
    body: body.body ?? { error: 'Falha simulada.' },
    headers: headers as Record<string, string>,
    times: wholeNumber(body, 'times', 1, 1000) ?? 1,
  });
  sendEmpty(ctx.res);
}

function hold(ctx: Ctx): void {
  const body = jsonBody(ctx);
  ctx.svc.controls.holds.push({
    path: targetPath(body),
    method: optionalString(body, 'method')?.toUpperCase(),
    ms: wholeNumber(body, 'ms', 0, 60_000) ?? 0,
    times: wholeNumber(body, 'times', 1, 1000) ?? 1,
  });
  sendEmpty(ctx.res);
}

function setFeed(ctx: Ctx): void {
  const { feed } = jsonBody(ctx);
  if (feed !== null && (typeof feed !== 'object' || Array.isArray(feed))) throw new HttpError(400, 'O campo feed tem de ser um objeto ou null.');
  ctx.svc.controls.feed = feed as JsonObject | null;
  sendEmpty(ctx.res);
}

// The longest scripted reply, in UTF-16 units.
const SCRIPTED_LIMIT = 100_000_000;

function textField(body: JsonObject, key: string): string {
  const value = body[key] ?? '';
  if (typeof value !== 'string') throw new HttpError(400, `O campo ${key} tem de ser texto.`);
  return value;
}

function scriptReply(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const scripted = {
    head: textField(body, 'head'),
    line: textField(body, 'line'),
    times: wholeNumber(body, 'times', 0, SCRIPTED_LIMIT) ?? 1,
    indent: textField(body, 'indent'),
    tail: textField(body, 'tail'),
    pieceChars: wholeNumber(body, 'pieceChars', 1, 10_000_000) ?? 65_536,
  };
  if (scriptedLength(scripted) > SCRIPTED_LIMIT) throw new HttpError(400, 'Resposta longa demais.');
  ctx.svc.controls.scripted = scripted;
  sendEmpty(ctx.res);
}

function requests(ctx: Ctx): void {
  const query = ctx.url.searchParams;
  const path = query.get('path');
  const method = query.get('method')?.toUpperCase();
  const found = ctx.svc.log.filter((r) => (path === null || r.path === path) && (method === undefined || r.method === method));
  sendJson(ctx.res, 200, { requests: found as unknown as Json });
}

export const controlRoutes: Route[] = [
  { method: 'POST', path: /^\/__test\/reset$/, auth: false, run: reset },
  { method: 'POST', path: /^\/__test\/users$/, auth: false, run: createUser },
  { method: 'POST', path: /^\/__test\/cut$/, auth: false, run: cut },
  { method: 'POST', path: /^\/__test\/delay$/, auth: false, run: delay },
  { method: 'POST', path: /^\/__test\/fail$/, auth: false, run: fail },
  { method: 'POST', path: /^\/__test\/hold$/, auth: false, run: hold },
  { method: 'POST', path: /^\/__test\/update-feed$/, auth: false, run: setFeed },
  { method: 'POST', path: /^\/__test\/reply$/, auth: false, run: scriptReply },
  { method: 'GET', path: /^\/__test\/requests$/, auth: false, run: requests },
  {
    method: 'DELETE',
    path: /^\/__test\/requests$/,
    auth: false,
    run: (ctx) => {
      ctx.svc.log = [];
      sendEmpty(ctx.res);
    },
  },
];

export function isControlPath(pathname: string): boolean {
  return pathname.startsWith('/__test/');
}

export function requireJsonPost(req: IncomingMessage): void {
  if (req.method === 'POST' && !/^application\/json\b/i.test(req.headers['content-type'] ?? '')) {
    throw new HttpError(415, 'Os controlos de teste recebem JSON.');
  }
}

function recordedBody(req: IncomingMessage, raw: Buffer): Json {
  if (raw.length === 0) return null;
  const type = req.headers['content-type'] ?? '';
  if (/^multipart\//i.test(type)) return `<multipart, ${raw.length} bytes>`;
  const text = raw.toString('utf8');
  if (/json/i.test(type)) {
    try {
      return JSON.parse(text) as Json;
    } catch {
      // Kept as text below.
    }
  }
  return text.length > BODY_TEXT_LIMIT ? `${text.slice(0, BODY_TEXT_LIMIT)}…` : text;
}

// Keeps what the service received, for tests to read through /__test/requests.
export function record(svc: Service, req: IncomingMessage, url: URL, raw: Buffer): void {
  const headers: Record<string, string> = {};
  for (const [name, value] of Object.entries(req.headers)) {
    if (value !== undefined) headers[name] = Array.isArray(value) ? value.join(', ') : value;
  }
  const entry: Recorded = {
    method: req.method ?? 'GET',
    path: url.pathname,
    query: Object.fromEntries(url.searchParams),
    headers,
    body: recordedBody(req, raw),
    at: new Date().toISOString(),
  };
  svc.log.push(entry);
  if (svc.log.length > LOG_LIMIT) svc.log.splice(0, svc.log.length - LOG_LIMIT);
}

// Takes one use of the first entry that matches the request (any method but preflights, unless
// the entry names one), dropping the entry after its last use.
function takeMatching<T extends { method?: string; path: string; times: number }>(
  list: T[],
  method: string,
  pathname: string,
): T | null {
  const index = list.findIndex(
    (e) => e.path === pathname && (e.method === undefined ? method !== 'OPTIONS' : e.method === method),
  );
  if (index < 0) return null;
  const entry = list[index];
  entry.times -= 1;
  if (entry.times === 0) list.splice(index, 1);
  return entry;
}

// Answers with a failure that a test asked for, when one matches the request.
export function injectedFailure(svc: Service, method: string, pathname: string) {
  return takeMatching(svc.controls.failures, method, pathname);
}

// The pause a test asked for before this request is handled, in milliseconds (0 for none).
export function heldFor(svc: Service, method: string, pathname: string): number {
  return takeMatching(svc.controls.holds, method, pathname)?.ms ?? 0;
}
