// The audit log of each work session: what the agent read and did and who decided each action, in
// the order the service recorded it. Decisions the app sends are logged as they arrive; tests add
// the agent's own entries through /__test/work/sessions/<id>/audit.
import { HttpError, sendJson, type Json, type JsonObject } from './http.ts';
import { jsonBody, type Ctx, type Route } from './context.ts';
import { nowIso, type Store } from './store.ts';
import { workState } from './work.ts';

const logs = new WeakMap<Store, Map<string, JsonObject[]>>();

function logOf(store: Store, sessionId: string): JsonObject[] {
  let sessions = logs.get(store);
  if (!sessions) {
    sessions = new Map();
    logs.set(store, sessions);
  }
  if (!sessions.has(sessionId)) sessions.set(sessionId, []);
  return sessions.get(sessionId)!;
}

// One entry, stamped now unless it brings its own time.
export function recordAudit(store: Store, sessionId: string, entry: JsonObject): void {
  logOf(store, sessionId).push({ at: nowIso(store), ...entry });
}

function sessionAudit(ctx: Ctx): void {
  const session = workState(ctx.svc.store).sessions.find((s) => s.id === ctx.params[0]);
  if (!session || session.userId !== ctx.user.id) throw new HttpError(404, 'Sessão não encontrada.');
  sendJson(ctx.res, 200, { entradas: logOf(ctx.svc.store, session.id) as Json[] });
}

// {entradas: [entry]}: appended to the session's log, in order.
function seedAudit(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const session = workState(ctx.svc.store).sessions.find((s) => s.id === ctx.params[0]);
  if (!session) throw new HttpError(404, 'Sessão não encontrada.');
  if (!Array.isArray(body.entradas) || body.entradas.some((e) => typeof e !== 'object' || e === null || Array.isArray(e))) {
    throw new HttpError(400, 'O campo entradas tem de ser uma lista de objetos.');
  }
  for (const entry of body.entradas as JsonObject[]) recordAudit(ctx.svc.store, session.id, entry);
  sendJson(ctx.res, 200, { entradas: logOf(ctx.svc.store, session.id) as Json[] });
}

export const workAuditRoutes: Route[] = [
  { method: 'GET', path: /^\/api\/work\/sessions\/([^/]+)\/audit$/, auth: true, run: sessionAudit },
  { method: 'POST', path: /^\/__test\/work\/sessions\/([^/]+)\/audit$/, auth: false, run: seedAudit },
];
