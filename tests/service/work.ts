// The work side of the double: the status of the work service, the account's work sessions with
// filters and paging, the work preferences and the saved browser sessions. Their state hangs off
// the store, so a reset empties it too. Tests seed it through /__test/work/….
import { HttpError, optionalBoolean, sendEmpty, sendJson, type Json, type JsonObject } from './http.ts';
import { jsonBody, type Ctx, type Route } from './context.ts';
import { nextId, nowIso, type Store } from './store.ts';

export interface WorkSessionRow {
  id: string;
  userId: string;
  conversationId: string | null;
  titulo: string;
  estado: string;
  motivo?: string;
  modoAprovacao: string;
  criadaEm: string;
  atualizadaEm: string;
  execucoes: number;
  tarefa: string | null;
  plano: Json[];
  pergunta: Json;
  seq: number;
}

export interface Preferences {
  notificar: boolean;
  modoAprovacao: 'manual' | 'automatico';
  planoAntes?: 'perguntar' | 'automatico';
  sites: { origem: string }[];
  ferramentas?: { servidor: string; servidorNome: string; ferramenta: string }[];
}

export interface SavedSessionRow {
  id: string;
  userId: string;
  origin: string;
  enabled: boolean;
  updatedAt: string;
  expiresAt: string;
  lastUsedAt: string | null;
  cookieCount: number;
}

export interface WorkFile {
  id: string;
  userId: string;
  nome: string;
  mime: string;
  bytes: Buffer;
}

export interface WorkState {
  sessions: WorkSessionRow[];
  preferences: Map<string, Preferences>;
  savedSessions: SavedSessionRow[];
  files: Map<string, WorkFile>;
}

const states = new WeakMap<Store, WorkState>();

export function workState(store: Store): WorkState {
  let state = states.get(store);
  if (!state) {
    state = { sessions: [], preferences: new Map(), savedSessions: [], files: new Map() };
    states.set(store, state);
  }
  return state;
}

const SESSION_PAGE = 20;

function idNumber(id: string): number {
  return Number(id.replace(/^\D+/, '')) || 0;
}

const filters: Record<string, (estado: string) => boolean> = {
  todas: () => true,
  a_decorrer: (estado) => estado === 'queued' || estado === 'running',
  a_espera: (estado) => estado === 'approval' || estado === 'a_espera',
  concluidas: (estado) => ['done', 'error', 'stopped', 'interrupted'].includes(estado),
};

export function addWorkSession(store: Store, userId: string, fields: Partial<WorkSessionRow>): WorkSessionRow {
  const at = nowIso(store);
  const row: WorkSessionRow = {
    id: nextId(store, 'ws'),
    userId,
    conversationId: null,
    titulo: 'Tarefa VeboWork',
    estado: 'queued',
    modoAprovacao: 'manual',
    criadaEm: at,
    atualizadaEm: at,
    execucoes: 1,
    tarefa: null,
    plano: [],
    pergunta: null,
    seq: 0,
    ...fields,
  };
  workState(store).sessions.push(row);
  return row;
}

function sessionView({ userId: _owner, ...view }: WorkSessionRow): JsonObject {
  return view as unknown as JsonObject;
}

// Newest change first; the cursor names the last session of the page before.
function listSessions(ctx: Ctx): void {
  const query = ctx.url.searchParams;
  const filter = filters[query.get('filtro') || 'todas'];
  if (!filter) throw new HttpError(400, 'Filtro desconhecido.');
  const mine = workState(ctx.svc.store)
    .sessions.filter((s) => s.userId === ctx.user.id && filter(s.estado))
    .sort((a, b) => b.atualizadaEm.localeCompare(a.atualizadaEm) || idNumber(b.id) - idNumber(a.id));
  const cursor = query.get('cursor');
  let start = 0;
  if (cursor) {
    start = mine.findIndex((s) => s.id === cursor) + 1;
    if (start === 0) throw new HttpError(400, 'Cursor inválido.');
  }
  const page = mine.slice(start, start + SESSION_PAGE);
  const nextCursor = start + SESSION_PAGE < mine.length ? page[page.length - 1].id : null;
  sendJson(ctx.res, 200, { sessoes: page.map(sessionView), nextCursor });
}

function preferencesOf(store: Store, userId: string): Preferences {
  const all = workState(store).preferences;
  let preferences = all.get(userId);
  if (!preferences) {
    preferences = { notificar: true, modoAprovacao: 'manual', planoAntes: 'perguntar', sites: [], ferramentas: [] };
    all.set(userId, preferences);
  }
  return preferences;
}

function status(ctx: Ctx): void {
  sendJson(ctx.res, 200, {
    available: true,
    sessions: true,
    approvalMode: preferencesOf(ctx.svc.store, ctx.user.id).modoAprovacao,
    semSite: true,
    anexos: true,
    ferramentas: { sandbox: false },
  });
}

function readPreferences(ctx: Ctx): void {
  sendJson(ctx.res, 200, preferencesOf(ctx.svc.store, ctx.user.id) as unknown as JsonObject);
}

// One change per request, as the settings send them.
function changePreferences(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const keys = Object.keys(body);
  if (keys.length !== 1) throw new HttpError(400, 'Envia exatamente uma alteração.');
  const preferences = preferencesOf(ctx.svc.store, ctx.user.id);
  const [key] = keys;
  const value = body[key];
  if (key === 'notificar') {
    preferences.notificar = optionalBoolean(body, key)!;
  } else if (key === 'modoAprovacao' || key === 'planoAntes') {
    const allowed = key === 'modoAprovacao' ? ['manual', 'automatico'] : ['perguntar', 'automatico'];
    if (typeof value !== 'string' || !allowed.includes(value)) throw new HttpError(400, `Valor inválido para ${key}.`);
    Object.assign(preferences, { [key]: value });
  } else if (key === 'removerSite') {
    if (typeof value !== 'string') throw new HttpError(400, 'O campo removerSite tem de ser texto.');
    preferences.sites = preferences.sites.filter((site) => site.origem !== value);
  } else if (key === 'removerFerramenta') {
    const tool = value as JsonObject | null;
    if (!tool || typeof tool.servidor !== 'string' || typeof tool.ferramenta !== 'string') {
      throw new HttpError(400, 'O campo removerFerramenta tem de ter servidor e ferramenta.');
    }
    preferences.ferramentas = preferences.ferramentas?.filter(
      (t) => t.servidor !== tool.servidor || t.ferramenta !== tool.ferramenta,
    );
  } else {
    throw new HttpError(400, `Preferência desconhecida: ${key}.`);
  }
  sendJson(ctx.res, 200, preferences as unknown as JsonObject);
}

function ownSavedSession(ctx: Ctx): SavedSessionRow {
  const found = workState(ctx.svc.store).savedSessions.find((s) => s.id === ctx.params[0] && s.userId === ctx.user.id);
  if (!found) throw new HttpError(404, 'Sessão guardada não encontrada.');
  return found;
}

function savedSessionView({ userId: _owner, ...view }: SavedSessionRow): JsonObject {
  return view as unknown as JsonObject;
}

function listSavedSessions(ctx: Ctx): void {
  const mine = workState(ctx.svc.store).savedSessions.filter((s) => s.userId === ctx.user.id);
  sendJson(ctx.res, 200, { sessions: mine.map(savedSessionView) });
}

function switchSavedSession(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const enabled = optionalBoolean(body, 'enabled');
  if (enabled === undefined) throw new HttpError(400, 'Falta o campo enabled.');
  ownSavedSession(ctx).enabled = enabled;
  sendEmpty(ctx.res);
}

function deleteSavedSession(ctx: Ctx): void {
  const session = ownSavedSession(ctx);
  const state = workState(ctx.svc.store);
  state.savedSessions = state.savedSessions.filter((s) => s !== session);
  sendEmpty(ctx.res);
}

function downloadFile(ctx: Ctx): void {
  const file = workState(ctx.svc.store).files.get(ctx.params[0]);
  if (!file || file.userId !== ctx.user.id) throw new HttpError(404, 'Ficheiro não encontrado.');
  ctx.res.writeHead(200, {
    'content-type': file.mime,
    'content-length': String(file.bytes.length),
    'content-disposition': `attachment; filename*=UTF-8''${encodeURIComponent(file.nome)}`,
    'cache-control': 'no-store',
  });
  ctx.res.end(file.bytes);
}

// --- test controls ---

// The account a test control names by its e-mail address.
export function controlUser(ctx: Ctx, body: JsonObject): string {
  const email = typeof body.email === 'string' ? body.email.toLowerCase() : null;
  const user = [...ctx.svc.store.users.values()].find((u) => u.email === email);
  if (!user) throw new HttpError(400, 'O campo email tem de nomear uma conta existente.');
  return user.id;
}

// {email, sessions: [{titulo?, estado?, motivo?, conversationId?, execucoes?, atualizadaEm?}]}
function seedSessions(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const userId = controlUser(ctx, body);
  const rows = Array.isArray(body.sessions) ? (body.sessions as JsonObject[]) : [];
  const made = rows.map((fields) => addWorkSession(ctx.svc.store, userId, fields as Partial<WorkSessionRow>));
  sendJson(ctx.res, 200, { sessions: made.map(sessionView) });
}

// {email, notificar?, modoAprovacao?, planoAntes?, sites?, ferramentas?}: replaces those fields.
function seedPreferences(ctx: Ctx): void {
  const { email, ...fields } = jsonBody(ctx);
  const preferences = preferencesOf(ctx.svc.store, controlUser(ctx, { email }));
  Object.assign(preferences, fields);
  sendJson(ctx.res, 200, preferences as unknown as JsonObject);
}

// {email, sessions: [{origin, enabled?, cookieCount?, lastUsedAt?}]}
function seedSavedSessions(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const userId = controlUser(ctx, body);
  const { store } = ctx.svc;
  const rows = Array.isArray(body.sessions) ? (body.sessions as JsonObject[]) : [];
  const made = rows.map((fields) => {
    const now = store.clock.now();
    const row: SavedSessionRow = {
      id: nextId(store, 'ss'),
      userId,
      origin: String(fields.origin ?? 'https://exemplo.pt'),
      enabled: fields.enabled !== false,
      updatedAt: new Date(now).toISOString(),
      expiresAt: new Date(now + 30 * 86_400_000).toISOString(),
      lastUsedAt: typeof fields.lastUsedAt === 'string' ? fields.lastUsedAt : null,
      cookieCount: typeof fields.cookieCount === 'number' ? fields.cookieCount : 3,
    };
    workState(store).savedSessions.push(row);
    return row;
  });
  sendJson(ctx.res, 200, { sessions: made.map(savedSessionView) });
}

export const workRoutes: Route[] = [
  { method: 'GET', path: /^\/api\/work\/tasks$/, auth: true, run: status },
  { method: 'GET', path: /^\/api\/work\/sessions$/, auth: true, run: listSessions },
  { method: 'GET', path: /^\/api\/work\/preferences$/, auth: true, run: readPreferences },
  { method: 'PATCH', path: /^\/api\/work\/preferences$/, auth: true, run: changePreferences },
  { method: 'GET', path: /^\/api\/work\/saved-sessions$/, auth: true, run: listSavedSessions },
  { method: 'PATCH', path: /^\/api\/work\/saved-sessions\/([^/]+)$/, auth: true, run: switchSavedSession },
  { method: 'DELETE', path: /^\/api\/work\/saved-sessions\/([^/]+)$/, auth: true, run: deleteSavedSession },
  { method: 'GET', path: /^\/api\/work\/files\/([^/]+)$/, auth: true, run: downloadFile },
  { method: 'POST', path: /^\/__test\/work\/sessions$/, auth: false, run: seedSessions },
  { method: 'POST', path: /^\/__test\/work\/preferences$/, auth: false, run: seedPreferences },
  { method: 'POST', path: /^\/__test\/work\/saved-sessions$/, auth: false, run: seedSavedSessions },
];
