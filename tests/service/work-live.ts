// The live view of a cloud task's browser: a stream of JPEG frames with the live state, the
// commands the app sends back (each one kept for the test to read), and the keyframes of the
// replay. The browser itself is the test: it pushes states, frames, notices and the end through
// /__test/work/live/<task>, and scripts the answers of the next commands (429, 409, 503, …).
import { readFileSync } from 'node:fs';
import type { ServerResponse } from 'node:http';
import { join } from 'node:path';
import { HttpError, requiredString, sendJson, type Json, type JsonObject } from './http.ts';
import { jsonBody, type Ctx, type Route } from './context.ts';
import { nowIso, type Store } from './store.ts';
import { ownTask } from './work-tasks.ts';

// Four small frames of 320 × 200, each a different picture, standing for a 1280 × 800 page.
const frames = [1, 2, 3, 4].map((n) => readFileSync(join(import.meta.dirname, 'fixtures', 'live', `frame-${n}.jpg`)));
const frameSize = { w: 320, h: 200, vw: 1280, vh: 800 };
const controlMs = 5 * 60_000;

interface Answer {
  tipo?: string;
  status: number;
  body: Json;
  headers: Record<string, string>;
}

interface LiveTask {
  estado: JsonObject;
  frame: number | null;
  tapado: boolean;
  streams: Set<ServerResponse>;
  commands: JsonObject[];
  answers: Answer[];
  keyframes: { seq: number; label: string; at: string }[] | null;
}

const states = new WeakMap<Store, Map<string, LiveTask>>();

function liveTask(store: Store, taskId: string): LiveTask {
  let tasks = states.get(store);
  if (!tasks) states.set(store, (tasks = new Map()));
  let task = tasks.get(taskId);
  if (!task) {
    task = { estado: { controlador: 'agente' }, frame: null, tapado: false, streams: new Set(), commands: [], answers: [], keyframes: null };
    tasks.set(taskId, task);
  }
  return task;
}

function frameMessage(task: LiveTask): JsonObject {
  const index = task.frame ?? 0;
  return { t: 'frame', jpeg: frames[index % frames.length].toString('base64'), ...frameSize, tapado: task.tapado };
}

function broadcast(task: LiveTask, message: JsonObject): void {
  for (const res of task.streams) res.write(`data: ${JSON.stringify(message)}\n\n`);
}

function setState(task: LiveTask, changes: JsonObject): void {
  task.estado = { ...task.estado, ...changes };
  for (const [key, value] of Object.entries(changes)) if (value === null) delete task.estado[key];
  broadcast(task, { t: 'estado', estado: task.estado });
}

// The state first, then the last frame, then whatever the test pushes, until the app goes away.
function stream(ctx: Ctx): void {
  const task = liveTask(ctx.svc.store, ownTask(ctx).id);
  const { res, req } = ctx;
  res.writeHead(200, { 'content-type': 'text/event-stream; charset=utf-8', 'cache-control': 'no-store', 'x-accel-buffering': 'no' });
  res.flushHeaders();
  task.streams.add(res);
  res.write(`data: ${JSON.stringify({ t: 'estado', estado: task.estado })}\n\n`);
  if (task.frame !== null) res.write(`data: ${JSON.stringify(frameMessage(task))}\n\n`);
  req.on('close', () => task.streams.delete(res));
}

function origemOf(body: JsonObject): string {
  return requiredString(body, 'origem');
}

// What each command does to the browser, as the service would answer it.
const commandEffects: Record<string, (store: Store, task: LiveTask, body: JsonObject) => JsonObject> = {
  entrada: (_store, _task, body) => {
    if (!Array.isArray(body.eventos)) throw new HttpError(400, 'Faltam os eventos.');
    return { ok: true };
  },
  assumir: (store, task) => {
    setState(task, { controlador: 'utilizador', ate: store.clock.now() + controlMs, pedido: null });
    return { estado: task.estado };
  },
  devolver: (_store, task) => {
    setState(task, { controlador: 'agente', ate: null, sitePendente: null });
    return { estado: task.estado };
  },
  'autorizar-site': (_store, task, body) => {
    const origem = origemOf(body);
    setState(task, body.aceitar === true ? { sitePendente: null, pagina: `${origem}/` } : { sitePendente: null });
    return { estado: task.estado };
  },
  'guardar-sessao': (_store, task, body) => {
    const origem = origemOf(body);
    const offered = Array.isArray(task.estado.sessaoOferecida) ? task.estado.sessaoOferecida : [];
    setState(task, { sessaoOferecida: offered.filter((o) => o !== origem) });
    return { estado: task.estado };
  },
};

function command(ctx: Ctx): void {
  const task = liveTask(ctx.svc.store, ownTask(ctx).id);
  const body = jsonBody(ctx);
  task.commands.push(body);
  const tipo = requiredString(body, 'tipo');
  const scripted = task.answers.findIndex((answer) => answer.tipo === undefined || answer.tipo === tipo);
  if (scripted >= 0) {
    const [answer] = task.answers.splice(scripted, 1);
    sendJson(ctx.res, answer.status, answer.body, answer.headers);
    return;
  }
  const effect = commandEffects[tipo];
  if (!effect) throw new HttpError(400, 'Comando desconhecido.');
  sendJson(ctx.res, 200, effect(ctx.svc.store, task, body));
}

function keyframes(ctx: Ctx): void {
  const task = liveTask(ctx.svc.store, ownTask(ctx).id);
  if (!task.keyframes) throw new HttpError(404, 'Sem replay para esta tarefa.');
  sendJson(ctx.res, 200, { keyframes: task.keyframes });
}

function keyframe(ctx: Ctx): void {
  const task = liveTask(ctx.svc.store, ownTask(ctx).id);
  const seq = Number(ctx.params[1]);
  const index = task.keyframes?.findIndex((k) => k.seq === seq) ?? -1;
  if (index < 0) throw new HttpError(404, 'Esta imagem já não existe.');
  const bytes = frames[index % frames.length];
  ctx.res.writeHead(200, { 'content-type': 'image/jpeg', 'content-length': String(bytes.length), 'cache-control': 'no-store' });
  ctx.res.end(bytes);
}

// --- test controls ---

const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));

// {estado?, frames?, intervalMs?, tapado?, aviso?, fim?, answers?: [{tipo?, status, body?, headers?}],
//  keyframes?: [{label, at?}]}: one move of the task's browser. `estado` is merged into the live
// state (a null removes a key); `frames` more frames are pushed, `intervalMs` apart (the reply
// waits for the last); `fim` ends the session. Answers serve the next commands of their `tipo`.
async function play(ctx: Ctx): Promise<void> {
  const body = jsonBody(ctx);
  const { store } = ctx.svc;
  const task = liveTask(store, ctx.params[0]);
  for (const answer of Array.isArray(body.answers) ? (body.answers as JsonObject[]) : []) {
    task.answers.push({
      tipo: typeof answer.tipo === 'string' ? answer.tipo : undefined,
      status: typeof answer.status === 'number' ? answer.status : 500,
      body: answer.body ?? { error: 'Falha simulada.' },
      headers: (answer.headers as Record<string, string> | undefined) ?? {},
    });
  }
  if (Array.isArray(body.keyframes)) {
    task.keyframes = (body.keyframes as JsonObject[]).map((k, i) => ({ seq: i + 1, label: String(k.label ?? `Passo ${i + 1}`), at: typeof k.at === 'string' ? k.at : nowIso(store) }));
  }
  if (typeof body.tapado === 'boolean') task.tapado = body.tapado;
  if (body.estado && typeof body.estado === 'object' && !Array.isArray(body.estado)) setState(task, body.estado);
  if (typeof body.aviso === 'string') broadcast(task, { t: 'aviso', mensagem: body.aviso });
  const count = typeof body.frames === 'number' ? body.frames : 0;
  const interval = typeof body.intervalMs === 'number' ? body.intervalMs : 0;
  for (let i = 0; i < count; i++) {
    if (i > 0 && interval > 0) await pause(interval);
    task.frame = task.frame === null ? 0 : task.frame + 1;
    broadcast(task, frameMessage(task));
  }
  if (body.fim === true) {
    broadcast(task, { t: 'fim' });
    for (const res of task.streams) res.end();
    task.streams.clear();
  }
  sendJson(ctx.res, 200, { estado: task.estado, streams: task.streams.size, frame: task.frame });
}

// The commands the app sent for the task, oldest first.
function commands(ctx: Ctx): void {
  sendJson(ctx.res, 200, { commands: liveTask(ctx.svc.store, ctx.params[0]).commands });
}

export const workLiveRoutes: Route[] = [
  { method: 'GET', path: /^\/api\/work\/tasks\/([^/]+)\/ao-vivo$/, auth: true, run: stream },
  { method: 'POST', path: /^\/api\/work\/tasks\/([^/]+)\/ao-vivo$/, auth: true, run: command },
  { method: 'GET', path: /^\/api\/work\/tasks\/([^/]+)\/replay$/, auth: true, run: keyframes },
  { method: 'GET', path: /^\/api\/work\/tasks\/([^/]+)\/replay\/(\d+)$/, auth: true, run: keyframe },
  { method: 'POST', path: /^\/__test\/work\/live\/([^/]+)$/, auth: false, run: play },
  { method: 'GET', path: /^\/__test\/work\/live\/([^/]+)\/commands$/, auth: false, run: commands },
];
