// Answers made to swamp a client by their quantity, for the accounts a test names: a conversation
// list of `conversas` items whatever `limit` asks, and a search answer of `pesquisaBytes` bytes
// (hits with 8 KB snippets, sent without a declared length); and a cloud task given `passos`
// finished tool steps at once, each on a site of its own.
//   POST /__test/respostas-em-massa {email, conversas?, pesquisaBytes?}   until the next reset
//   POST /__test/work/tasks/<id>/passos-em-massa {passos}
import type { ServerResponse } from 'node:http';
import { jsonBody, type Ctx, type Route, type Service } from './context.ts';
import { HttpError, sendEmpty, sendJson } from './http.ts';
import type { User } from './store.ts';
import { controlUser } from './work.ts';
import { emit, taskById } from './work-tasks.ts';

interface Bulk {
  conversas?: number;
  pesquisaBytes?: number;
}

// By the controls object, which a reset replaces; then by account.
const settings = new WeakMap<object, Map<string, Bulk>>();
const bulkOf = (svc: Service, user: User | null): Bulk => (user && settings.get(svc.controls)?.get(user.id)) || {};

function count(value: unknown, key: string, max: number): number | undefined {
  if (value === undefined) return undefined;
  if (typeof value !== 'number' || !Number.isInteger(value) || value < 0 || value > max) throw new HttpError(400, `O campo ${key} tem de ser um inteiro de 0 a ${max}.`);
  return value;
}

function setBulk(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const userId = controlUser(ctx, body);
  if (!settings.has(ctx.svc.controls)) settings.set(ctx.svc.controls, new Map());
  settings.get(ctx.svc.controls)!.set(userId, {
    conversas: count(body.conversas, 'conversas', 1_000_000),
    pesquisaBytes: count(body.pesquisaBytes, 'pesquisaBytes', 1024 * 1024 * 1024),
  });
  sendEmpty(ctx.res);
}

function longList(ctx: Ctx): void {
  const total = bulkOf(ctx.svc, ctx.user).conversas ?? 0;
  const day = Date.parse('2026-01-01T00:00:00Z');
  const conversations = Array.from({ length: total }, (_, i) => ({
    id: `massa-${i + 1}`,
    title: `Conversa em massa ${i + 1}`,
    pinned: false,
    groupId: null,
    archived: false,
    temporary: false,
    createdAt: new Date(day - i * 60_000).toISOString(),
    lastMessageAt: new Date(day - i * 60_000).toISOString(),
  }));
  sendJson(ctx.res, 200, { conversations, nextCursor: null });
}

async function write(res: ServerResponse, text: string): Promise<void> {
  if (res.write(text)) return;
  await new Promise<void>((done) => {
    const settle = () => {
      res.off('drain', settle).off('close', settle);
      done();
    };
    res.on('drain', settle).on('close', settle);
  });
}

async function bigSearch(ctx: Ctx): Promise<void> {
  const size = bulkOf(ctx.svc, ctx.user).pesquisaBytes ?? 0;
  const { res } = ctx;
  res.writeHead(200, { 'content-type': 'application/json; charset=utf-8', 'cache-control': 'no-store' });
  const snippet = 'palavra '.repeat(1024);
  await write(res, '{"conversations":[],"messages":[');
  let sent = 0;
  for (let i = 0; sent < size && !res.destroyed; i++) {
    const hit = `${i ? ',' : ''}${JSON.stringify({ id: `mm${i}`, conversationId: `massa-${i}`, conversationTitle: `Conversa ${i}`, snippet })}`;
    sent += hit.length;
    await write(res, hit);
  }
  if (!res.destroyed) res.end(']}');
}

function manySteps(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const task = taskById(ctx.svc.store, ctx.params[0]);
  if (!task) throw new HttpError(404, 'Tarefa não encontrada.');
  const total = count(body.passos, 'passos', 1_000_000) ?? 0;
  for (let i = 1; i <= total; i++) {
    const url = `https://site-${i}.passos.example/pagina`;
    emit(ctx.svc.store, task.sessionId, {
      tipo: 'ferramenta',
      fase: 'fim',
      tarefa: task.id,
      nome: 'ler_pagina',
      chamada: `massa-${i}`,
      rotulo: `Li a página ${i}`,
      dados: { tipo: 'pagina', url, titulo: `Página ${i}` },
    });
  }
  sendJson(ctx.res, 200, { passos: total });
}

export const bulkAnswerRoutes: Route[] = [
  { method: 'GET', path: /^\/api\/conversations$/, auth: true, run: longList, takes: (svc, user) => bulkOf(svc, user).conversas !== undefined },
  { method: 'GET', path: /^\/api\/search$/, auth: true, run: bigSearch, takes: (svc, user) => bulkOf(svc, user).pesquisaBytes !== undefined },
  { method: 'POST', path: /^\/__test\/respostas-em-massa$/, auth: false, run: setBulk },
  { method: 'POST', path: /^\/__test\/work\/tasks\/([^/]+)\/passos-em-massa$/, auth: false, run: manySteps },
];
