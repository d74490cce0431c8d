// The coding agent's remote side: computers that register every few seconds and receive the
// phone's open requests (/api/code/computers), and mirrored coding sessions with their state,
// events and the phone's commands (/api/code/sessions). Test controls play the phone:
//   POST /__test/code-sessions/command  {kind, text?, approvalId?, model?, effort?, session?}
//        queues a command on `session` (a remote id or a clientSessionId; default: the newest live
//        session); approvalId "pending" stands for the approval the session is waiting on
//   POST /__test/code-computers/open    {projectId, clientSessionId?, resume?}  an open request
//        for the newest computer
//   GET  /__test/code-sessions          {sessions, computers}: everything kept, for assertions,
//        with each session's count of command polls
import { randomUUID } from 'node:crypto';
import { HttpError, sendEmpty, sendJson, type Json, type JsonObject } from './http.ts';
import { jsonBody, type Controls, type Ctx, type Route } from './context.ts';

interface OpenRequest {
  id: string;
  projectId: string;
  clientSessionId: string;
  resume: boolean;
  result: JsonObject | null;
  answers: number;
}

interface Computer {
  id: string;
  userId: string;
  clientId: string;
  name: string;
  platform: string;
  projects: Json;
  requests: OpenRequest[];
}

interface Command {
  id: string;
  kind: string;
  fields: JsonObject;
  acknowledged: boolean;
}

interface CodeSession {
  id: string;
  userId: string;
  config: JsonObject;
  snapshot: JsonObject;
  events: Json[];
  updateIds: Set<string>;
  commands: Command[];
  deleted: boolean;
  polls: number;
}

interface RemoteState {
  computers: Computer[];
  sessions: CodeSession[];
  counter: number;
}

const states = new WeakMap<Controls, RemoteState>();
function stateOf(ctx: Ctx): RemoteState {
  let state = states.get(ctx.svc.controls);
  if (!state) states.set(ctx.svc.controls, (state = { computers: [], sessions: [], counter: 0 }));
  return state;
}

const text = (value: Json | undefined): string => (typeof value === 'string' ? value : value === undefined || value === null ? '' : String(value));

function ownSession(ctx: Ctx): CodeSession {
  const session = stateOf(ctx).sessions.find((s) => s.id === ctx.params[0] && s.userId === ctx.user.id && !s.deleted);
  if (!session) throw new HttpError(404, 'Sessão desconhecida.');
  return session;
}

function register(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const state = stateOf(ctx);
  const clientId = text(body.clientId);
  if (clientId === '') throw new HttpError(400, 'Falta o clientId.');
  let computer = state.computers.find((c) => c.userId === ctx.user.id && c.clientId === clientId);
  if (!computer) {
    computer = { id: `pc${++state.counter}`, userId: ctx.user.id, clientId, name: '', platform: '', projects: [], requests: [] };
    state.computers.push(computer);
  }
  computer.name = text(body.name);
  computer.platform = text(body.platform);
  computer.projects = Array.isArray(body.projects) ? body.projects : [];
  const requests = computer.requests.filter((r) => r.result === null);
  sendJson(ctx.res, 200, {
    id: computer.id,
    requests: requests.map((r) => ({ id: r.id, projectId: r.projectId, clientSessionId: r.clientSessionId, resume: r.resume })),
  });
}

function answerOpen(ctx: Ctx): void {
  const computer = stateOf(ctx).computers.find((c) => c.id === ctx.params[0] && c.userId === ctx.user.id);
  if (!computer) throw new HttpError(404, 'Computador desconhecido.');
  const body = jsonBody(ctx);
  const request = computer.requests.find((r) => r.id === text(body.requestId));
  if (!request) throw new HttpError(404, 'Pedido desconhecido.');
  request.result = 'sessionId' in body ? { sessionId: text(body.sessionId) } : { error: text(body.error) };
  request.answers += 1;
  sendEmpty(ctx.res);
}

function createSession(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const state = stateOf(ctx);
  const clientSessionId = text(body.clientSessionId);
  const live = state.sessions.find((s) => s.userId === ctx.user.id && !s.deleted && clientSessionId !== '' && s.config.clientSessionId === clientSessionId && !s.config.archived);
  if (live && !body.archived) {
    live.config = body;
    sendJson(ctx.res, 200, { id: live.id, resumed: true });
    return;
  }
  const session: CodeSession = { id: `cs${++state.counter}`, userId: ctx.user.id, config: body, snapshot: {}, events: [], updateIds: new Set(), commands: [], deleted: false, polls: 0 };
  if (Array.isArray(body.history)) session.events.push(...body.history);
  state.sessions.push(session);
  sendJson(ctx.res, 200, { id: session.id, resumed: false });
}

function addEvents(ctx: Ctx): void {
  const session = ownSession(ctx);
  const { events, updateId, ...fields } = jsonBody(ctx);
  const id = text(updateId);
  if (id !== '' && session.updateIds.has(id)) return sendEmpty(ctx.res);
  if (id !== '') session.updateIds.add(id);
  Object.assign(session.snapshot, fields);
  if (Array.isArray(events)) session.events.push(...events);
  sendEmpty(ctx.res);
}

function listCommands(ctx: Ctx): void {
  const session = ownSession(ctx);
  session.polls++;
  const commands = session.commands.filter((c) => !c.acknowledged).map((c) => ({ id: c.id, kind: c.kind, ...c.fields }));
  sendJson(ctx.res, 200, { commands });
}

function acknowledge(ctx: Ctx): void {
  const session = ownSession(ctx);
  const ids = jsonBody(ctx).ids;
  if (!Array.isArray(ids) || ids.length > 100) throw new HttpError(400, 'O campo ids tem de ser uma lista de até 100 ids.');
  for (const command of session.commands) if (ids.includes(command.id)) command.acknowledged = true;
  sendEmpty(ctx.res);
}

function deleteSession(ctx: Ctx): void {
  ownSession(ctx).deleted = true;
  sendEmpty(ctx.res);
}

function queueCommand(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const { sessions } = stateOf(ctx);
  const wanted = text(body.session);
  const live = sessions.filter((s) => !s.deleted && !s.config.archived);
  const session = wanted === '' ? live.at(-1) : live.find((s) => s.id === wanted || s.config.clientSessionId === wanted);
  if (!session) throw new HttpError(404, 'Nenhuma sessão viva.');
  const kind = text(body.kind);
  if (!['message', 'approve', 'deny', 'stop', 'model', 'effort'].includes(kind)) throw new HttpError(400, 'Tipo de comando desconhecido.');
  const fields: JsonObject = {};
  for (const key of ['text', 'approvalId', 'model', 'effort']) if (body[key] !== undefined) fields[key] = body[key];
  if (fields.approvalId === 'pending') {
    const pending = session.snapshot.pending as JsonObject | null | undefined;
    if (!pending) throw new HttpError(409, 'A sessão não espera nenhuma aprovação.');
    fields.approvalId = pending.id;
  }
  const command: Command = { id: `cmd_${randomUUID()}`, kind, fields, acknowledged: false };
  session.commands.push(command);
  sendJson(ctx.res, 200, { id: command.id, session: session.id });
}

function queueOpen(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const computer = stateOf(ctx).computers.at(-1);
  if (!computer) throw new HttpError(404, 'Nenhum computador registado.');
  const request: OpenRequest = {
    id: `open${++stateOf(ctx).counter}`,
    projectId: text(body.projectId),
    clientSessionId: text(body.clientSessionId) || randomUUID(),
    resume: body.resume === true,
    result: null,
    answers: 0,
  };
  computer.requests.push(request);
  sendJson(ctx.res, 200, { id: request.id, clientSessionId: request.clientSessionId });
}

function inspect(ctx: Ctx): void {
  const { sessions, computers } = stateOf(ctx);
  sendJson(ctx.res, 200, {
    sessions: sessions.map((s) => ({
      id: s.id,
      config: s.config,
      snapshot: s.snapshot,
      events: s.events,
      deleted: s.deleted,
      polls: s.polls,
      commands: s.commands.map((c) => ({ id: c.id, kind: c.kind, acknowledged: c.acknowledged })),
    })),
    computers: computers.map((c) => ({
      id: c.id,
      name: c.name,
      platform: c.platform,
      projects: c.projects,
      requests: c.requests.map((r) => ({ id: r.id, projectId: r.projectId, clientSessionId: r.clientSessionId, result: r.result, answers: r.answers })),
    })),
  } as unknown as Json);
}

export const codeSessionRoutes: Route[] = [
  { method: 'POST', path: /^\/api\/code\/computers$/, auth: true, run: register },
  { method: 'PATCH', path: /^\/api\/code\/computers\/([^/]+)$/, auth: true, run: answerOpen },
  { method: 'POST', path: /^\/api\/code\/sessions$/, auth: true, run: createSession },
  { method: 'POST', path: /^\/api\/code\/sessions\/([^/]+)\/events$/, auth: true, run: addEvents },
  { method: 'GET', path: /^\/api\/code\/sessions\/([^/]+)\/commands$/, auth: true, run: listCommands },
  { method: 'PATCH', path: /^\/api\/code\/sessions\/([^/]+)\/commands$/, auth: true, run: acknowledge },
  { method: 'DELETE', path: /^\/api\/code\/sessions\/([^/]+)$/, auth: true, run: deleteSession },
  { method: 'POST', path: /^\/__test\/code-sessions\/command$/, auth: false, run: queueCommand },
  { method: 'POST', path: /^\/__test\/code-computers\/open$/, auth: false, run: queueOpen },
  { method: 'GET', path: /^\/__test\/code-sessions$/, auth: false, run: inspect },
];
