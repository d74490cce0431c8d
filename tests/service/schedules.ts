// Scheduled tasks: the list with its limits, create, change, pause and resume, delete, run now and
// the runs with paging and files. The double never runs a schedule by itself: runs come from "run
// now" and from the test control that adds one, so every run a test sees is one it asked for.
import { HttpError, sendEmpty, sendJson, type Json, type JsonObject } from './http.ts';
import { jsonBody, type Ctx, type Route } from './context.ts';
import { addMessage, createConversation, nextId, nowIso, type Store } from './store.ts';
import { addWorkSession, controlUser, workState } from './work.ts';
import { ErroCron, describeCron, isValidTimeZone, nextCronRun, nextCronRuns } from '../../web/work/schedules/cron.ts';

export const LIMITS = { max: 5, intervaloMinimoMin: 60 };
const RUN_PAGE = 10;

interface ScheduleRow {
  id: string;
  userId: string;
  titulo: string;
  objetivo: string;
  gatilho: { cron: string; fusoHorario: string };
  modoAprovacao: string;
  marca: string;
  sites: string[];
  conectores: string[] | null;
  avisos: { fim: boolean; precisaDeMim: boolean };
  politicaSessao: string;
  origemSessionId?: string;
  estado: 'ativo' | 'pausado' | 'erro' | 'pendente';
  descricao: string;
  proximaEm: string | null;
  ultimaEm: string | null;
  ultimoResultado: string | null;
}

interface RunRow {
  id: string;
  agendadaPara: string;
  manual: boolean;
  resultado: string;
  detalhe: string;
  ficheiros: { id: string; nome: string; url: string }[];
  conversationId: string | null;
  requestId?: string;
}

interface ScheduleState {
  schedules: ScheduleRow[];
  runs: Map<string, RunRow[]>;
}

const states = new WeakMap<Store, ScheduleState>();

function stateOf(store: Store): ScheduleState {
  let state = states.get(store);
  if (!state) {
    state = { schedules: [], runs: new Map() };
    states.set(store, state);
  }
  return state;
}

function oneOf<T extends string>(body: JsonObject, key: string, allowed: readonly T[]): T {
  const value = body[key];
  if (typeof value !== 'string' || !allowed.includes(value as T)) {
    throw new HttpError(400, `O campo ${key} tem de ser ${allowed.join(' ou ')}.`);
  }
  return value as T;
}

function textField(body: JsonObject, key: string, min: number, max: number): string {
  const value = body[key];
  const text = typeof value === 'string' ? value.trim() : '';
  if (text.length < min || text.length > max) throw new HttpError(400, `O campo ${key} tem de ter de ${min} a ${max} caracteres.`);
  return text;
}

function textList(value: Json | undefined, key: string): string[] {
  if (!Array.isArray(value) || value.some((item) => typeof item !== 'string')) {
    throw new HttpError(400, `O campo ${key} tem de ser uma lista de textos.`);
  }
  return value as string[];
}

// The whole body of a create or an edit, checked as the service checks it.
function scheduleFields(body: JsonObject, now: number): Omit<ScheduleRow, 'id' | 'userId' | 'estado' | 'proximaEm' | 'ultimaEm' | 'ultimoResultado'> {
  const cron = typeof body.cron === 'string' ? body.cron : '';
  const fusoHorario = typeof body.fusoHorario === 'string' ? body.fusoHorario : '';
  let descricao: string;
  try {
    descricao = describeCron(cron);
    if (!isValidTimeZone(fusoHorario)) throw new ErroCron(`Fuso horário desconhecido: ${fusoHorario}.`);
  } catch (error) {
    throw new HttpError(400, (error as Error).message);
  }
  const runs = nextCronRuns(cron, fusoHorario, now, 20).map((date) => date.getTime());
  if (runs.some((run, i) => i > 0 && run - runs[i - 1] < LIMITS.intervaloMinimoMin * 60_000)) {
    throw new HttpError(400, `No máximo uma execução a cada ${LIMITS.intervaloMinimoMin / 60} h.`);
  }
  const avisos = body.avisos as JsonObject | null;
  if (!avisos || typeof avisos.fim !== 'boolean' || typeof avisos.precisaDeMim !== 'boolean') {
    throw new HttpError(400, 'O campo avisos tem de ter fim e precisaDeMim.');
  }
  const fields: ReturnType<typeof scheduleFields> = {
    titulo: textField(body, 'titulo', 1, 80),
    objetivo: textField(body, 'objetivo', 3, 4000),
    gatilho: { cron: cron.trim().replace(/\s+/g, ' '), fusoHorario },
    modoAprovacao: oneOf(body, 'modoAprovacao', ['manual', 'automatico']),
    marca: oneOf(body, 'marca', ['lirvo', 'ruvel']),
    sites: textList(body.sites, 'sites'),
    conectores: body.conectores === null ? null : textList(body.conectores, 'conectores'),
    avisos: { fim: avisos.fim, precisaDeMim: avisos.precisaDeMim },
    politicaSessao: oneOf(body, 'politicaSessao', ['nova', 'continuar']),
    descricao,
  };
  if (typeof body.origemSessionId === 'string') fields.origemSessionId = body.origemSessionId;
  return fields;
}

function refreshNext(schedule: ScheduleRow, now: number): void {
  const next = schedule.estado === 'ativo' ? nextCronRun(schedule.gatilho.cron, schedule.gatilho.fusoHorario, now) : null;
  schedule.proximaEm = next ? next.toISOString() : null;
}

function checkActiveLimit(state: ScheduleState, userId: string, except?: ScheduleRow): void {
  const active = state.schedules.filter((s) => s.userId === userId && s.estado === 'ativo' && s !== except).length;
  if (active >= LIMITS.max) {
    throw new HttpError(409, `Já tens ${LIMITS.max} tarefas agendadas ativas. Pausa uma antes de ativar outra.`);
  }
}

function scheduleView({ userId: _owner, ...view }: ScheduleRow): JsonObject {
  return view as unknown as JsonObject;
}

function runView({ requestId: _request, ...view }: RunRow): JsonObject {
  return view as unknown as JsonObject;
}

function ownSchedule(ctx: Ctx, id = ctx.params[0]): ScheduleRow {
  const found = stateOf(ctx.svc.store).schedules.find((s) => s.id === id && s.userId === ctx.user.id);
  if (!found) throw new HttpError(404, 'Tarefa agendada não encontrada.');
  return found;
}

function list(ctx: Ctx): void {
  const mine = stateOf(ctx.svc.store).schedules.filter((s) => s.userId === ctx.user.id);
  sendJson(ctx.res, 200, { agendamentos: mine.map(scheduleView), limites: LIMITS });
}

function addSchedule(store: Store, userId: string, body: JsonObject, estado: ScheduleRow['estado']): ScheduleRow {
  const now = store.clock.now();
  const state = stateOf(store);
  if (estado === 'ativo') checkActiveLimit(state, userId);
  const schedule: ScheduleRow = {
    id: nextId(store, 'ag'),
    userId,
    ...scheduleFields(body, now),
    estado,
    proximaEm: null,
    ultimaEm: null,
    ultimoResultado: null,
  };
  refreshNext(schedule, now);
  state.schedules.unshift(schedule);
  state.runs.set(schedule.id, []);
  return schedule;
}

function create(ctx: Ctx): void {
  const schedule = addSchedule(ctx.svc.store, ctx.user.id, jsonBody(ctx), 'ativo');
  sendJson(ctx.res, 201, { agendamento: scheduleView(schedule) });
}

// {estado: "ativo" | "pausado"} pauses, resumes or confirms; any other body is an edit.
function update(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const schedule = ownSchedule(ctx);
  const { store } = ctx.svc;
  const now = store.clock.now();
  if (Object.keys(body).length === 1 && 'estado' in body) {
    const estado = oneOf(body, 'estado', ['ativo', 'pausado']);
    if (estado === 'ativo' && schedule.estado !== 'ativo') checkActiveLimit(stateOf(store), ctx.user.id, schedule);
    schedule.estado = estado;
  } else {
    Object.assign(schedule, scheduleFields(body, now));
  }
  refreshNext(schedule, now);
  sendJson(ctx.res, 200, { agendamento: scheduleView(schedule) });
}

function remove(ctx: Ctx): void {
  const schedule = ownSchedule(ctx);
  const state = stateOf(ctx.svc.store);
  state.schedules = state.schedules.filter((s) => s !== schedule);
  state.runs.delete(schedule.id);
  sendEmpty(ctx.res);
}

// A run starts a conversation and a work session of its own, waiting in the queue.
function runNow(ctx: Ctx): void {
  const schedule = ownSchedule(ctx);
  const requestId = jsonBody(ctx).requestId;
  if (typeof requestId !== 'string' || requestId === '') throw new HttpError(400, 'Falta o campo requestId.');
  if (schedule.estado === 'pendente') throw new HttpError(409, 'Confirma a tarefa agendada antes de a executar.');
  const runs = stateOf(ctx.svc.store).runs.get(schedule.id)!;
  const repeated = runs.find((run) => run.requestId === requestId);
  if (repeated) {
    sendJson(ctx.res, 200, { execucao: runView(repeated) });
    return;
  }
  const run = addRun(ctx.svc.store, ctx.user.id, schedule, { manual: true, resultado: 'na_fila', requestId });
  sendJson(ctx.res, 201, { execucao: runView(run) });
}

interface NewRun {
  manual: boolean;
  resultado: string;
  detalhe?: string;
  requestId?: string;
  ficheiros?: { nome: string; mime: string; texto: string }[];
}

function addRun(store: Store, userId: string, schedule: ScheduleRow, fields: NewRun): RunRow {
  const conversation = createConversation(store, userId, false);
  conversation.title = schedule.titulo;
  addMessage(store, conversation, null, {
    role: 'user',
    content: [{ type: 'text', text: schedule.objetivo }],
    text: schedule.objetivo,
    model: null,
    status: 'complete',
  });
  addWorkSession(store, userId, {
    conversationId: conversation.id,
    titulo: schedule.titulo,
    estado: fields.resultado === 'concluida' ? 'done' : 'queued',
    modoAprovacao: schedule.modoAprovacao,
  });
  const files = workState(store).files;
  const run: RunRow = {
    id: nextId(store, 'ex'),
    agendadaPara: nowIso(store),
    manual: fields.manual,
    resultado: fields.resultado,
    detalhe: fields.detalhe ?? '',
    ficheiros: (fields.ficheiros ?? []).map((file) => {
      const id = nextId(store, 'wf');
      files.set(id, { id, userId, nome: file.nome, mime: file.mime, bytes: Buffer.from(file.texto, 'utf8') });
      return { id, nome: file.nome, url: `/api/work/files/${id}` };
    }),
    conversationId: conversation.id,
  };
  if (fields.requestId) run.requestId = fields.requestId;
  stateOf(store).runs.get(schedule.id)!.unshift(run);
  schedule.ultimaEm = run.agendadaPara;
  schedule.ultimoResultado = run.resultado;
  return run;
}

// Newest first; the cursor names the last run of the page before.
function listRuns(ctx: Ctx): void {
  const schedule = ownSchedule(ctx);
  const runs = stateOf(ctx.svc.store).runs.get(schedule.id)!;
  const cursor = ctx.url.searchParams.get('cursor');
  let start = 0;
  if (cursor) {
    start = runs.findIndex((run) => run.id === cursor) + 1;
    if (start === 0) throw new HttpError(400, 'Cursor inválido.');
  }
  const page = runs.slice(start, start + RUN_PAGE);
  const nextCursor = start + RUN_PAGE < runs.length ? page[page.length - 1].id : null;
  sendJson(ctx.res, 200, { execucoes: page.map(runView), nextCursor });
}

// --- test controls ---

// {email, schedule: <the body of a create>, estado?}: a schedule as the agent would propose it
// ("pendente") or in any other state.
function seedSchedule(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const estado = body.estado === undefined ? 'pendente' : oneOf(body, 'estado', ['ativo', 'pausado', 'erro', 'pendente']);
  const schedule = addSchedule(ctx.svc.store, controlUser(ctx, body), (body.schedule ?? {}) as JsonObject, estado);
  sendJson(ctx.res, 200, { agendamento: scheduleView(schedule) });
}

// {email, scheduleId, resultado?, detalhe?, manual?, ficheiros?: [{nome, mime?, texto}]}: a run
// as the service's timer would have made it.
function seedRun(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const userId = controlUser(ctx, body);
  const schedule = stateOf(ctx.svc.store).schedules.find((s) => s.id === body.scheduleId && s.userId === userId);
  if (!schedule) throw new HttpError(400, 'O campo scheduleId tem de nomear uma tarefa agendada da conta.');
  const files = Array.isArray(body.ficheiros) ? (body.ficheiros as JsonObject[]) : [];
  const run = addRun(ctx.svc.store, userId, schedule, {
    manual: body.manual === true,
    resultado: typeof body.resultado === 'string' ? body.resultado : 'concluida',
    detalhe: typeof body.detalhe === 'string' ? body.detalhe : '',
    ficheiros: files.map((file) => ({
      nome: String(file.nome ?? 'ficheiro.txt'),
      mime: typeof file.mime === 'string' ? file.mime : 'text/plain',
      texto: String(file.texto ?? ''),
    })),
  });
  sendJson(ctx.res, 200, { execucao: runView(run) });
}

export const scheduleRoutes: Route[] = [
  { method: 'GET', path: /^\/api\/work\/schedules$/, auth: true, run: list },
  { method: 'POST', path: /^\/api\/work\/schedules$/, auth: true, run: create },
  { method: 'PATCH', path: /^\/api\/work\/schedules\/([^/]+)$/, auth: true, run: update },
  { method: 'DELETE', path: /^\/api\/work\/schedules\/([^/]+)$/, auth: true, run: remove },
  { method: 'POST', path: /^\/api\/work\/schedules\/([^/]+)\/run$/, auth: true, run: runNow },
  { method: 'GET', path: /^\/api\/work\/schedules\/([^/]+)\/runs$/, auth: true, run: listRuns },
  { method: 'POST', path: /^\/__test\/work\/schedules$/, auth: false, run: seedSchedule },
  { method: 'POST', path: /^\/__test\/work\/schedule-runs$/, auth: false, run: seedRun },
];
