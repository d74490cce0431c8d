// The account side of the settings: the settings record, usage, sign-in connections, the security
// counts, memories, deleting every conversation, the password and deleting the account. Their state
// hangs off the store, so a reset empties it too. Tests seed it through /__test/settings.
import { HttpError, optionalBoolean, optionalString, sendEmpty, sendJson, type Json, type JsonObject } from './http.ts';
import { jsonBody, type Ctx, type Route } from './context.ts';
import { cancelGenerations } from './chat.ts';
import { deleteConversation, nextId, type Store } from './store.ts';

interface AccountState {
  settings: JsonObject;
  memories: { id: string; text: string }[];
  password: string | null;
  providers: { provider: string; connected: boolean }[];
  security: { ativo: boolean; fatores: Json[]; dispositivos: Json[] };
  sessions: { sessoes: Json[]; aparelhos: Json[]; chaves: Json[]; apps: Json[] };
  usage: { inputTokens: number; outputTokens: number; costUsd: number };
}

const states = new WeakMap<Store, Map<string, AccountState>>();

export function accountState(store: Store, userId: string): AccountState {
  let byUser = states.get(store);
  if (!byUser) {
    byUser = new Map();
    states.set(store, byUser);
  }
  let state = byUser.get(userId);
  if (!state) {
    state = {
      settings: { aboutUser: '', customInstructions: '', responseStyle: 'normal', memoryEnabled: true },
      memories: [],
      password: null,
      providers: [
        { provider: 'google', connected: true },
        { provider: 'github', connected: false },
      ],
      security: { ativo: true, fatores: [{ tipo: 'totp' }], dispositivos: [{ id: 'd1' }] },
      sessions: { sessoes: [{ id: 's1' }], aparelhos: [{ id: 'a1' }], chaves: [], apps: [{ id: 'p1' }] },
      usage: { inputTokens: 12_345, outputTokens: 6_789, costUsd: 1.25 },
    };
    byUser.set(userId, state);
  }
  return state;
}

const own = (ctx: Ctx) => accountState(ctx.svc.store, ctx.user.id);

const styles = ['concise', 'normal', 'detailed'];

// Only the known fields change; a wrong type refuses the whole change.
function patchSettings(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const change: JsonObject = {};
  for (const key of ['aboutUser', 'customInstructions'] as const) {
    const value = optionalString(body, key);
    if (value !== undefined) change[key] = value;
  }
  if (String(change.aboutUser ?? '').length > 2000 || String(change.customInstructions ?? '').length > 4000) {
    throw new HttpError(400, 'O texto é longo demais.');
  }
  const style = optionalString(body, 'responseStyle');
  if (style !== undefined) {
    if (!styles.includes(style)) throw new HttpError(400, 'Estilo de resposta desconhecido.');
    change.responseStyle = style;
  }
  const memory = optionalBoolean(body, 'memoryEnabled');
  if (memory !== undefined) change.memoryEnabled = memory;
  Object.assign(own(ctx).settings, change);
  sendJson(ctx.res, 200, { settings: own(ctx).settings });
}

function addMemory(ctx: Ctx): void {
  const text = optionalString(jsonBody(ctx), 'text')?.trim() ?? '';
  if (text.length < 6) throw new HttpError(400, 'A memória tem de ter pelo menos 6 caracteres.');
  if (text.length > 300) throw new HttpError(400, 'A memória é longa demais.');
  const state = own(ctx);
  state.memories.push({ id: nextId(ctx.svc.store, 'mem'), text });
  sendJson(ctx.res, 200, { memories: state.memories });
}

function forgetMemory(ctx: Ctx): void {
  const state = own(ctx);
  const before = state.memories.length;
  state.memories = state.memories.filter((memory) => memory.id !== ctx.params[0]);
  if (state.memories.length === before) throw new HttpError(404, 'Memória não encontrada.');
  sendEmpty(ctx.res);
}

function deleteAllConversations(ctx: Ctx): void {
  if (jsonBody(ctx).confirm !== 'APAGAR') throw new HttpError(400, 'Confirma com APAGAR.');
  const { store } = ctx.svc;
  const mine = [...store.conversations.values()].filter((c) => c.userId === ctx.user.id);
  for (const conversation of mine) {
    cancelGenerations(ctx.svc, conversation.id);
    deleteConversation(store, conversation);
  }
  sendJson(ctx.res, 200, { deleted: mine.length });
}

// Every credential of the account, the caller's included, stops working.
function revokeCredentials(store: Store, userId: string): void {
  for (const [token, owner] of store.tokens) if (owner === userId) store.tokens.delete(token);
}

function checkCurrentPassword(state: AccountState, given: string | undefined): void {
  if (state.password !== null && given !== state.password) throw new HttpError(403, 'A password atual não está certa.');
}

function changePassword(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const next = optionalString(body, 'newPassword') ?? '';
  const state = own(ctx);
  checkCurrentPassword(state, optionalString(body, 'currentPassword'));
  if (next.length < 15 || next.length > 128) throw new HttpError(400, 'A password nova tem de ter entre 15 e 128 caracteres.');
  state.password = next;
  revokeCredentials(ctx.svc.store, ctx.user.id);
  sendEmpty(ctx.res);
}

function deleteAccount(ctx: Ctx): void {
  const body = jsonBody(ctx);
  if (body.confirm !== 'APAGAR') throw new HttpError(400, 'Confirma com APAGAR.');
  checkCurrentPassword(own(ctx), optionalString(body, 'currentPassword'));
  revokeCredentials(ctx.svc.store, ctx.user.id);
  ctx.svc.store.users.delete(ctx.user.id);
  sendEmpty(ctx.res);
}

// {email, settings?, memories?: [text], password?, providers?, security?, sessions?, usage?}
function seed(ctx: Ctx): void {
  const { email, memories, ...fields } = jsonBody(ctx);
  const user = [...ctx.svc.store.users.values()].find((u) => u.email === String(email).toLowerCase());
  if (!user) throw new HttpError(400, 'O campo email tem de nomear uma conta existente.');
  const state = accountState(ctx.svc.store, user.id);
  if (Array.isArray(memories)) state.memories = memories.map((text) => ({ id: nextId(ctx.svc.store, 'mem'), text: String(text) }));
  if (fields.settings && typeof fields.settings === 'object') Object.assign(state.settings, fields.settings);
  for (const key of ['password', 'providers', 'security', 'sessions', 'usage'] as const) {
    if (fields[key] !== undefined) (state as unknown as JsonObject)[key] = fields[key];
  }
  sendJson(ctx.res, 200, { settings: state.settings, memories: state.memories });
}

export const settingsRoutes: Route[] = [
  { method: 'GET', path: /^\/api\/settings$/, auth: true, run: (ctx) => sendJson(ctx.res, 200, { settings: own(ctx).settings }) },
  { method: 'PATCH', path: /^\/api\/settings$/, auth: true, run: patchSettings },
  { method: 'GET', path: /^\/api\/usage$/, auth: true, run: (ctx) => sendJson(ctx.res, 200, { summary: own(ctx).usage }) },
  {
    method: 'GET',
    path: /^\/api\/account\/connections$/,
    auth: true,
    run: (ctx) => sendJson(ctx.res, 200, { providers: own(ctx).providers }),
  },
  { method: 'GET', path: /^\/api\/seguranca$/, auth: true, run: (ctx) => sendJson(ctx.res, 200, own(ctx).security) },
  { method: 'GET', path: /^\/api\/seguranca\/sessoes$/, auth: true, run: (ctx) => sendJson(ctx.res, 200, own(ctx).sessions) },
  { method: 'GET', path: /^\/api\/memories$/, auth: true, run: (ctx) => sendJson(ctx.res, 200, { memories: own(ctx).memories }) },
  { method: 'POST', path: /^\/api\/memories$/, auth: true, run: addMemory },
  {
    method: 'DELETE',
    path: /^\/api\/memories$/,
    auth: true,
    run: (ctx) => {
      own(ctx).memories = [];
      sendEmpty(ctx.res);
    },
  },
  { method: 'DELETE', path: /^\/api\/memories\/([^/]+)$/, auth: true, run: forgetMemory },
  { method: 'DELETE', path: /^\/api\/conversations$/, auth: true, run: deleteAllConversations },
  { method: 'POST', path: /^\/api\/account\/password$/, auth: true, run: changePassword },
  { method: 'DELETE', path: /^\/api\/account$/, auth: true, run: deleteAccount },
  { method: 'POST', path: /^\/__test\/settings$/, auth: false, run: seed },
];
