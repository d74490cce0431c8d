// The cloud tasks of the double: a task asked for from the chat gets a conversation with the
// request and a reply that carries the task, and a work session whose events (numbered by `seq`)
// are read by polling or streamed as server-sent events. The agent itself is the test: it scripts
// a task's events and fields through /__test/work/tasks/<id>/script, and the decisions, messages
// and answers that the app sends change the task the way the service would.
import type { ServerResponse } from 'node:http';
import { HttpError, optionalString, requiredString, sendEmpty, sendJson, type Json, type JsonObject } from './http.ts';
import { jsonBody, type Ctx, type Route } from './context.ts';
import { addMessage, createConversation, nextId, nowIso, ownConversation, thread, type Conversation, type Store } from './store.ts';
import { addWorkSession, controlUser, workState, type WorkSessionRow } from './work.ts';
import { recordAudit } from './work-audit.ts';
import { hostileImages } from './crafted-images.ts';

export interface TaskRow {
  id: string;
  userId: string;
  sessionId: string;
  conversationId: string;
  requestId: string;
  // Every other field is the task as the service shows it (status, goal, result, pending, ...).
  fields: JsonObject;
}

interface SessionEvent extends JsonObject {
  seq: number;
  tipo: string;
  em: string;
}

interface TasksState {
  tasks: TaskRow[];
  events: Map<string, SessionEvent[]>;
  listeners: Map<string, Set<(event: SessionEvent) => void>>;
  connectors: Map<string, Json[]>;
}

const states = new WeakMap<Store, TasksState>();

function tasksState(store: Store): TasksState {
  let state = states.get(store);
  if (!state) {
    state = { tasks: [], events: new Map(), listeners: new Map(), connectors: new Map() };
    states.set(store, state);
  }
  return state;
}

const activeStatuses = ['queued', 'running', 'approval', 'question'];
const sessionStateOf: Record<string, string> = { question: 'a_espera' };

function sessionRow(store: Store, id: string): WorkSessionRow | undefined {
  return workState(store).sessions.find((s) => s.id === id);
}

// Adds an event to the session (its `seq` next in line) and hands it to the open streams.
export function emit(store: Store, sessionId: string, fields: JsonObject): SessionEvent {
  const state = tasksState(store);
  const session = sessionRow(store, sessionId)!;
  const event: SessionEvent = { ...fields, seq: session.seq + 1, tipo: String(fields.tipo), em: nowIso(store) };
  session.seq = event.seq;
  session.atualizadaEm = event.em;
  if (!state.events.has(sessionId)) state.events.set(sessionId, []);
  state.events.get(sessionId)!.push(event);
  for (const listener of state.listeners.get(sessionId) ?? []) listener(event);
  return event;
}

// The task's fields changed: the session follows its state, plan and question.
function syncSession(store: Store, task: TaskRow): void {
  const session = sessionRow(store, task.sessionId);
  if (!session || session.tarefa !== task.id) return;
  const status = String(task.fields.status);
  session.estado = sessionStateOf[status] ?? status;
  session.pergunta = (task.fields.question as Json) ?? null;
}

function taskView(task: TaskRow): JsonObject {
  return { ...task.fields, id: task.id, sessionId: task.sessionId, conversationId: task.conversationId };
}

export function ownTask(ctx: Ctx, id = ctx.params[0]): TaskRow {
  const task = tasksState(ctx.svc.store).tasks.find((t) => t.id === id);
  if (!task || task.userId !== ctx.user.id) throw new HttpError(404, 'Tarefa não encontrada.');
  return task;
}

// For the double's other work modules: a task by id, and a session's events.
export function taskById(store: Store, id: string): TaskRow | undefined {
  return tasksState(store).tasks.find((t) => t.id === id);
}

export function sessionEvents(store: Store, sessionId: string): readonly SessionEvent[] {
  return tasksState(store).events.get(sessionId) ?? [];
}

export function ownSession(ctx: Ctx): WorkSessionRow {
  const session = sessionRow(ctx.svc.store, ctx.params[0]);
  if (!session || session.userId !== ctx.user.id) throw new HttpError(404, 'Sessão não encontrada.');
  return session;
}

function currentTask(store: Store, session: WorkSessionRow): TaskRow | undefined {
  return tasksState(store).tasks.find((t) => t.id === session.tarefa);
}

// A new run in a session: the conversation gets the request and a reply that carries the task.
function startTask(store: Store, conversation: Conversation, session: WorkSessionRow, goal: string, requestId: string, extra: JsonObject): TaskRow {
  const last = thread(store, conversation).at(-1) ?? null;
  const asked = addMessage(store, conversation, last?.id ?? null, {
    role: 'user',
    content: [{ type: 'text', text: goal }],
    text: goal,
    model: null,
    status: 'complete',
  });
  const task: TaskRow = {
    id: nextId(store, 'wt'),
    userId: conversation.userId,
    sessionId: session.id,
    conversationId: conversation.id,
    requestId,
    fields: { status: 'queued', goal, result: '', error: '', steps: [], approvalMode: session.modoAprovacao, ...extra },
  };
  const reply = `A tarefa começou: ${goal}`;
  addMessage(store, conversation, asked.id, {
    role: 'assistant',
    content: [{ type: 'text', text: reply, workTaskId: task.id }],
    text: reply,
    model: null,
    status: 'complete',
  });
  tasksState(store).tasks.push(task);
  session.tarefa = task.id;
  session.execucoes += 1;
  syncSession(store, task);
  emit(store, session.id, { tipo: 'mensagem', autor: 'utilizador', texto: goal, tarefa: task.id });
  emit(store, session.id, { tipo: 'estado', estado: 'queued', tarefa: task.id });
  return task;
}

function stringList(value: Json | undefined): string[] {
  return Array.isArray(value) ? value.filter((v): v is string => typeof v === 'string') : [];
}

function createTask(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const { store } = ctx.svc;
  const goal = requiredString(body, 'goal').trim();
  if (goal === '') throw new HttpError(400, 'Descreve a tarefa.');
  const requestId = requiredString(body, 'requestId');
  const state = tasksState(store);
  // The same request sent again answers with the task it already created.
  const repeated = state.tasks.find((t) => t.userId === ctx.user.id && t.requestId === requestId);
  if (repeated) {
    sendJson(ctx.res, 200, { task: taskView(repeated), conversationId: repeated.conversationId });
    return;
  }
  const conversationId = optionalString(body, 'conversationId');
  let conversation: Conversation;
  if (conversationId) {
    conversation = ownConversation(store, ctx.user.id, conversationId);
  } else {
    conversation = createConversation(store, ctx.user.id, false);
    conversation.title = goal.slice(0, 60);
  }
  const approvalMode = body.approvalMode === 'automatico' ? 'automatico' : 'manual';
  const session =
    workState(store).sessions.find((s) => s.userId === ctx.user.id && s.conversationId === conversation.id) ??
    addWorkSession(store, ctx.user.id, { conversationId: conversation.id, titulo: goal.slice(0, 60), modoAprovacao: approvalMode, execucoes: 0 });
  const task = startTask(store, conversation, session, goal, requestId, {
    url: typeof body.url === 'string' ? body.url : '',
    sites: stringList(body.sites),
    brand: typeof body.brand === 'string' ? body.brand : 'lirvo',
    conectoresPedidos: Array.isArray(body.conectores) ? stringList(body.conectores) : null,
    anexos: stringList(body.anexos).map((id) => ({ id })),
  });
  sendJson(ctx.res, 201, { task: taskView(task), conversationId: conversation.id, sessionId: session.id });
}

function readTask(ctx: Ctx): void {
  sendJson(ctx.res, 200, taskView(ownTask(ctx)));
}

function setStatus(store: Store, task: TaskRow, status: string, event: JsonObject = {}): void {
  task.fields.status = status;
  syncSession(store, task);
  emit(store, task.sessionId, { tipo: 'estado', estado: sessionStateOf[status] ?? status, tarefa: task.id, ...event });
}

function decide(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const task = ownTask(ctx);
  const { store } = ctx.svc;
  const action = requiredString(body, 'action');
  const pending = task.fields.pending as JsonObject | null | undefined;
  if (action === 'stop') {
    task.fields.pending = null;
    setStatus(store, task, 'stopped', { resumo: 'recusada' });
  } else if (action === 'approve' || action === 'deny') {
    if (!pending || body.ticket !== pending.id) throw new HttpError(409, 'Esta aprovação já não está pendente.');
    task.fields.pending = null;
    recordAudit(store, task.sessionId, {
      kind: 'decision',
      decision: action,
      by: 'humano',
      action: String(pending.action ?? ''),
      ...(pending.text || pending.label ? { text: String(pending.text || pending.label) } : {}),
      ...(body.sempre === true ? { always: String(pending.currentOrigin ?? pending.site ?? '') } : {}),
    });
    emit(store, task.sessionId, {
      tipo: 'aprovacao',
      fase: 'decidida',
      decisao: action === 'approve' ? 'aprovada' : 'recusada',
      por: 'humano',
      resumo: String(pending.label ?? ''),
      ticket: String(pending.id),
      sempre: body.sempre === true,
      tarefa: task.id,
    });
    setStatus(store, task, 'running');
  } else {
    throw new HttpError(400, 'Ação desconhecida.');
  }
  sendEmpty(ctx.res);
}

function eventsAfter(ctx: Ctx, session: WorkSessionRow): SessionEvent[] {
  const after = Number(ctx.url.searchParams.get('after') ?? 0) || 0;
  return (tasksState(ctx.svc.store).events.get(session.id) ?? []).filter((e) => e.seq > after);
}

function readSession(ctx: Ctx): void {
  const session = ownSession(ctx);
  const { userId: _owner, ...sessao } = session;
  sendJson(ctx.res, 200, { sessao: sessao as unknown as JsonObject, eventos: eventsAfter(ctx, session) });
}

function writeEvent(res: ServerResponse, event: SessionEvent): void {
  res.write(`id: ${event.seq}\ndata: ${JSON.stringify(event)}\n\n`);
}

// The events after `after`, then every new one as it comes, until the app goes away.
function streamEvents(ctx: Ctx): void {
  const session = ownSession(ctx);
  const { res, req } = ctx;
  res.writeHead(200, { 'content-type': 'text/event-stream; charset=utf-8', 'cache-control': 'no-store', 'x-accel-buffering': 'no' });
  res.flushHeaders();
  for (const event of eventsAfter(ctx, session)) writeEvent(res, event);
  const listeners = tasksState(ctx.svc.store).listeners;
  if (!listeners.has(session.id)) listeners.set(session.id, new Set());
  const listener = (event: SessionEvent) => writeEvent(res, event);
  listeners.get(session.id)!.add(listener);
  const keepAlive = setInterval(() => res.write(': ligado\n\n'), 15_000);
  keepAlive.unref();
  req.on('close', () => {
    clearInterval(keepAlive);
    listeners.get(session.id)?.delete(listener);
  });
}

function sendMessage(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const session = ownSession(ctx);
  const { store } = ctx.svc;
  const texto = requiredString(body, 'texto').trim();
  if (texto === '') throw new HttpError(400, 'A mensagem está vazia.');
  const task = currentTask(store, session);
  if (task && activeStatuses.includes(String(task.fields.status))) {
    const question = task.fields.question as JsonObject | null | undefined;
    if (question && body.perguntaId === question.id) {
      emit(store, session.id, { tipo: 'pergunta', id: String(question.id), texto: String(question.texto ?? ''), resposta: texto, tarefa: task.id });
      task.fields.question = null;
      setStatus(store, task, 'running');
    } else {
      emit(store, session.id, { tipo: 'mensagem', autor: 'utilizador', texto, tarefa: task.id });
    }
    sendJson(ctx.res, 200, { entregue: 'agora', conversationId: session.conversationId });
    return;
  }
  const conversation = ownConversation(store, ctx.user.id, session.conversationId!);
  startTask(store, conversation, session, texto, requiredString(body, 'requestId'), {});
  sendJson(ctx.res, 200, { entregue: 'nova_execucao', conversationId: conversation.id });
}

function continueSession(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const session = ownSession(ctx);
  const { store } = ctx.svc;
  const conversation = ownConversation(store, ctx.user.id, session.conversationId!);
  startTask(store, conversation, session, 'Continua a tarefa.', requiredString(body, 'requestId'), {});
  sendJson(ctx.res, 200, { conversationId: conversation.id });
}

function changeSession(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const session = ownSession(ctx);
  if ('modoAprovacao' in body) {
    if (body.modoAprovacao !== 'manual' && body.modoAprovacao !== 'automatico') throw new HttpError(400, 'Modo de aprovação inválido.');
    session.modoAprovacao = body.modoAprovacao;
    const task = currentTask(ctx.svc.store, session);
    if (task) task.fields.approvalMode = body.modoAprovacao;
  }
  if ('conectores' in body) {
    const task = currentTask(ctx.svc.store, session);
    if (task) task.fields.conectoresPedidos = body.conectores === null ? null : stringList(body.conectores);
  }
  sendEmpty(ctx.res);
}

const processors: Record<string, JsonObject> = {
  lirvo: { model: 'Vebo Lirvo 1', base: 'DeepSeek V4 Flash', providers: ['Fornecedor A'] },
  ruvel: { model: 'Vebo Ruvel 1', base: 'Ruvel base', providers: ['Fornecedor B', 'Fornecedor C'] },
};

function processor(ctx: Ctx): void {
  const found = processors[ctx.url.searchParams.get('brand') ?? ''];
  if (!found) throw new HttpError(404, 'Marca desconhecida.');
  sendJson(ctx.res, 200, { processor: found });
}

function connectors(ctx: Ctx): void {
  sendJson(ctx.res, 200, { conectores: tasksState(ctx.svc.store).connectors.get(ctx.user.id) ?? [] });
}

// --- test controls ---

// {email}: the account's tasks, newest last, as the service shows them.
function listTasks(ctx: Ctx): void {
  const userId = controlUser(ctx, jsonBody(ctx));
  sendJson(ctx.res, 200, { tasks: tasksState(ctx.svc.store).tasks.filter((t) => t.userId === userId).map(taskView) });
}

// {task?: fields merged into the task, events?: [event without seq/em/tarefa],
//  files?: [{nome, mime, texto}] stored and announced by "ficheiro" events, capturaImagem?: the
//  name of one of `hostileImages`, as the screenshot}: one scripted move of the agent. A "plano" event also becomes the session's plan; a `status` in `task` also reaches the session.
async function script(ctx: Ctx): Promise<void> {
  const body = jsonBody(ctx);
  const { store } = ctx.svc;
  const task = tasksState(store).tasks.find((t) => t.id === ctx.params[0]);
  if (!task) throw new HttpError(404, 'Tarefa não encontrada.');
  if (body.task && typeof body.task === 'object' && !Array.isArray(body.task)) Object.assign(task.fields, body.task);
  // One of the hostile images by name as the screenshot: some are past the limit of a request.
  const hostile = hostileImages[String(body.capturaImagem)];
  if (hostile) task.fields.screenshot = (await hostile.bytes()).toString('base64');
  syncSession(store, task);
  for (const file of Array.isArray(body.files) ? (body.files as JsonObject[]) : []) {
    const id = nextId(store, 'wf');
    const bytes = Buffer.from(String(file.texto ?? ''), 'utf8');
    const mime = String(file.mime ?? 'text/plain');
    workState(store).files.set(id, { id, userId: task.userId, nome: String(file.nome ?? 'ficheiro.txt'), mime, bytes });
    emit(store, task.sessionId, { tipo: 'ficheiro', id, nome: String(file.nome ?? 'ficheiro.txt'), mime, tamanho: bytes.length, origem: 'servidor', tarefa: task.id });
  }
  const made: SessionEvent[] = [];
  for (const event of Array.isArray(body.events) ? (body.events as JsonObject[]) : []) {
    if (event.tipo === 'plano') {
      const session = sessionRow(store, task.sessionId);
      if (session) session.plano = Array.isArray(event.itens) ? event.itens : [];
    }
    made.push(emit(store, task.sessionId, { tarefa: task.id, ...event }));
  }
  sendJson(ctx.res, 200, { task: taskView(task), events: made });
}

// {email, conectores: [{id, ligado, nome, servico?, erro?}]}
function seedConnectors(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const userId = controlUser(ctx, body);
  tasksState(ctx.svc.store).connectors.set(userId, Array.isArray(body.conectores) ? body.conectores : []);
  sendEmpty(ctx.res);
}

export const workTaskRoutes: Route[] = [
  { method: 'POST', path: /^\/api\/work\/tasks$/, auth: true, run: createTask },
  { method: 'GET', path: /^\/api\/work\/tasks\/([^/]+)$/, auth: true, run: readTask },
  { method: 'POST', path: /^\/api\/work\/tasks\/([^/]+)$/, auth: true, run: decide },
  { method: 'GET', path: /^\/api\/work\/sessions\/([^/]+)$/, auth: true, run: readSession },
  { method: 'PATCH', path: /^\/api\/work\/sessions\/([^/]+)$/, auth: true, run: changeSession },
  { method: 'GET', path: /^\/api\/work\/sessions\/([^/]+)\/events$/, auth: true, run: streamEvents },
  { method: 'POST', path: /^\/api\/work\/sessions\/([^/]+)\/mensagens$/, auth: true, run: sendMessage },
  { method: 'POST', path: /^\/api\/work\/sessions\/([^/]+)\/continuar$/, auth: true, run: continueSession },
  { method: 'GET', path: /^\/api\/work\/processor$/, auth: true, run: processor },
  { method: 'GET', path: /^\/api\/work\/conectores$/, auth: true, run: connectors },
  { method: 'POST', path: /^\/__test\/work\/tasks$/, auth: false, run: listTasks },
  { method: 'POST', path: /^\/__test\/work\/tasks\/([^/]+)\/script$/, auth: false, run: script },
  { method: 'POST', path: /^\/__test\/work\/conectores$/, auth: false, run: seedConnectors },
];
