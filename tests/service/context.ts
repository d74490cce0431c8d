// The state of one running double and the shape of its routes.
import type { IncomingMessage, ServerResponse } from 'node:http';
import { parseJsonObject, type Json, type JsonObject } from './http.ts';
import { makeClock, newStore, type Store, type User } from './store.ts';
import type { Generation } from './chat.ts';

export interface ServiceOptions {
  // The page origins allowed to call /api/ from a web view.
  allowedOrigins: string[];
  // The update feed file and the folder of update archives; unset means 404.
  feedFile?: string;
  archiveDir?: string;
  // Milliseconds since the epoch where a fixed, ticking clock starts.
  fixedNow?: number;
  // Pause between two events of a reply, in milliseconds.
  eventDelayMs: number;
}

export interface Failure {
  method?: string;
  path: string;
  status: number;
  body: Json;
  headers: Record<string, string>;
  times: number;
}

// A pause before the next `times` requests to a path are handled.
export interface Hold {
  method?: string;
  path: string;
  ms: number;
  times: number;
}

export interface Controls {
  // Cut the next `streams` chat streams, each after this many UTF-16 units of reply text.
  cut: { afterChars: number; streams: number } | null;
  eventDelayMs: number;
  // Pause before the headers of a chat reply are sent.
  headersDelayMs: number;
  failures: Failure[];
  holds: Hold[];
  // The update feed a test set, served in place of the feed file.
  feed: JsonObject | null;
  // The text of the next chat reply, in place of the one its prompt would choose.
  scripted: ScriptedReply | null;
}

// A reply of many lines made from a few: `head`, then `line` `times` times (the i-th after `indent`
// repeated i times, for nesting), then `tail`; sent in pieces of `pieceChars` UTF-16 units.
export interface ScriptedReply {
  head: string;
  line: string;
  times: number;
  indent: string;
  tail: string;
  pieceChars: number;
}

export interface Recorded {
  method: string;
  path: string;
  query: Record<string, string>;
  headers: Record<string, string>;
  body: Json;
  at: string;
}

export interface Service {
  options: ServiceOptions;
  store: Store;
  controls: Controls;
  log: Recorded[];
  generations: Map<string, Generation>;
}

export function newControls(options: ServiceOptions): Controls {
  return { cut: null, eventDelayMs: options.eventDelayMs, headersDelayMs: 0, failures: [], holds: [], feed: null, scripted: null };
}

export function newService(options: ServiceOptions): Service {
  return {
    options,
    store: newStore(makeClock(options.fixedNow)),
    controls: newControls(options),
    log: [],
    generations: new Map(),
  };
}

export interface Ctx {
  req: IncomingMessage;
  res: ServerResponse;
  url: URL;
  params: string[];
  svc: Service;
  // The signed-in account; present on routes that require a credential.
  user: User;
  // The credential that authenticated the request, or null.
  token: string | null;
  // The request body, read once and recorded for the request log.
  rawBody: Buffer;
}

export interface Route {
  method: string;
  path: RegExp;
  auth: boolean;
  run(ctx: Ctx): Promise<void> | void;
  // A route that takes only some requests (a test's scripted answer): the others go on to the
  // next route of the same path.
  takes?(svc: Service, user: User | null): boolean;
}

export function jsonBody(ctx: Ctx): JsonObject {
  return parseJsonObject(ctx.rawBody);
}
