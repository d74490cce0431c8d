// The account's documents (the library page) and its activity over the last 365 days (the profile
// page). Both are made up deterministically: the documents from what tests seed through
// /__test/documents, the activity from the account's id and the clock.
import { HttpError, sendEmpty, sendJson, type JsonObject } from './http.ts';
import { jsonBody, type Ctx, type Route } from './context.ts';
import { nextId, nowIso, type Store } from './store.ts';

interface DocumentRow {
  id: string;
  userId: string;
  title: string;
  fileAsset: { fileName: string; bytes: number };
  status: string;
  chunkCount: number;
  createdAt: string;
  conversationId?: string;
}

const documents = new WeakMap<Store, DocumentRow[]>();

function documentsOf(store: Store): DocumentRow[] {
  let rows = documents.get(store);
  if (!rows) {
    rows = [];
    documents.set(store, rows);
  }
  return rows;
}

function view({ userId: _owner, ...row }: DocumentRow): JsonObject {
  return row as unknown as JsonObject;
}

function deleteDocument(ctx: Ctx): void {
  const id = jsonBody(ctx).id;
  const rows = documentsOf(ctx.svc.store);
  const at = rows.findIndex((row) => row.id === id && row.userId === ctx.user.id);
  if (at < 0) throw new HttpError(404, 'Documento não encontrado.');
  rows.splice(at, 1);
  sendEmpty(ctx.res);
}

// A document of the account's library: seeded by tests, or a work file saved to it.
export function addDocument(store: Store, userId: string, fields: JsonObject): JsonObject {
  const row: DocumentRow = {
    id: nextId(store, 'doc'),
    userId,
    title: String(fields.title ?? 'Documento'),
    fileAsset: { fileName: String(fields.fileName ?? 'documento.pdf'), bytes: Number(fields.bytes ?? 2048) },
    status: String(fields.status ?? 'ready'),
    chunkCount: Number(fields.chunkCount ?? 4),
    createdAt: nowIso(store),
    ...(typeof fields.conversationId === 'string' ? { conversationId: fields.conversationId } : {}),
  };
  documentsOf(store).push(row);
  return view(row);
}

// {email, documents: [{title, fileName?, bytes?, status?, chunkCount?, conversationId?}]}
function seedDocuments(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const user = [...ctx.svc.store.users.values()].find((u) => u.email === String(body.email).toLowerCase());
  if (!user) throw new HttpError(400, 'O campo email tem de nomear uma conta existente.');
  const made = (Array.isArray(body.documents) ? (body.documents as JsonObject[]) : []).map((fields) => addDocument(ctx.svc.store, user.id, fields));
  sendJson(ctx.res, 200, { documents: made });
}

// The calendar date of an instant in a time zone.
function dateIn(instant: number, timeZone: string): string {
  return new Intl.DateTimeFormat('en-CA', { timeZone, year: 'numeric', month: '2-digit', day: '2-digit' }).format(instant);
}

// 365 days ending today in the asked zone; every third day idle, the others a made-up load.
function activity(ctx: Ctx): void {
  const timeZone = ctx.url.searchParams.get('timeZone') || 'UTC';
  try {
    new Intl.DateTimeFormat('en', { timeZone });
  } catch {
    throw new HttpError(400, 'Fuso horário desconhecido.');
  }
  const today = dateIn(ctx.svc.store.clock.now(), timeZone);
  const end = Date.parse(`${today}T12:00:00Z`);
  const days = Array.from({ length: 365 }, (_, i) => {
    const date = new Date(end - (364 - i) * 86_400_000).toISOString().slice(0, 10);
    const idle = i % 3 === 0;
    return {
      date,
      inputTokens: idle ? 0 : 200 + ((i * 37) % 900),
      outputTokens: idle ? 0 : 100 + ((i * 53) % 700),
      requests: idle ? 0 : 1 + (i % 7),
    };
  });
  const totals = days.reduce(
    (sum, day) => ({
      tokens: sum.tokens + day.inputTokens + day.outputTokens,
      inputTokens: sum.inputTokens + day.inputTokens,
      outputTokens: sum.outputTokens + day.outputTokens,
      requests: sum.requests + day.requests,
    }),
    { tokens: 0, inputTokens: 0, outputTokens: 0, requests: 0 },
  );
  const conversations = [...ctx.svc.store.conversations.values()].filter((c) => c.userId === ctx.user.id).length;
  sendJson(ctx.res, 200, {
    name: ctx.user.name ?? ctx.user.email,
    timeZone,
    days,
    totals: { ...totals, conversations },
    peakDayTokens: Math.max(...days.map((d) => d.inputTokens + d.outputTokens)),
    currentStreak: 2,
    longestStreak: 2,
    activeDays: days.filter((d) => d.requests > 0).length,
    models: [
      { name: 'Vebo Ruvel 1', tokens: Math.round(totals.tokens * 0.7), requests: Math.round(totals.requests * 0.7) },
      { name: 'Vebo Zelto 2', tokens: Math.round(totals.tokens * 0.3), requests: Math.round(totals.requests * 0.3) },
    ],
  });
}

export const pageRoutes: Route[] = [
  {
    method: 'GET',
    path: /^\/api\/documents$/,
    auth: true,
    run: (ctx) =>
      sendJson(ctx.res, 200, { documents: documentsOf(ctx.svc.store).filter((row) => row.userId === ctx.user.id).map(view) }),
  },
  { method: 'DELETE', path: /^\/api\/documents$/, auth: true, run: deleteDocument },
  { method: 'GET', path: /^\/api\/profile\/activity$/, auth: true, run: activity },
  { method: 'POST', path: /^\/__test\/documents$/, auth: false, run: seedDocuments },
];
