// The conversation list with paging, the conversation with its thread and
// branch choice, changes to a conversation, groups and search.
import { HttpError, foldText, optionalBoolean, optionalString, requiredString, sendEmpty, sendJson, type JsonObject } from './http.ts';
import { jsonBody, type Ctx, type Route } from './context.ts';
import { cancelGenerations } from './chat.ts';
import {
  chooseBranch,
  conversationSummary,
  deleteConversation,
  groupView,
  listedConversations,
  nextId,
  ownConversation,
  ownGroup,
  threadView,
  type Conversation,
  type Store,
} from './store.ts';

const MAX_PAGE = 200;
const MAX_TITLE = 200;
const MAX_GROUP_NAME = 80;
const MAX_MEMORY = 4000;
const MAX_HITS = 20;

// A page cursor names the last conversation of the page before: its time and id.
function encodeCursor(c: Conversation): string {
  return Buffer.from(`${c.lastMessageAt}|${c.id}`, 'utf8').toString('base64url');
}

function afterCursor(list: Conversation[], cursor: string): Conversation[] {
  const [at, id] = Buffer.from(cursor, 'base64url').toString('utf8').split('|');
  if (!at || !id) throw new HttpError(400, 'Cursor inválido.');
  const index = list.findIndex((c) => c.id === id);
  if (index >= 0) return list.slice(index + 1);
  // The cursor's conversation is gone: continue with whatever is older.
  return list.filter((c) => c.lastMessageAt < at);
}

function parseLimit(text: string): number {
  if (!/^\d+$/.test(text)) throw new HttpError(400, 'Limite inválido.');
  const limit = Number(text);
  if (limit < 1 || limit > MAX_PAGE) throw new HttpError(400, `O limite vai de 1 a ${MAX_PAGE}.`);
  return limit;
}

function list(ctx: Ctx): void {
  const query = ctx.url.searchParams;
  const archived = query.get('archived') === 'true';
  const all = listedConversations(ctx.svc.store, ctx.user.id, archived);
  const limitText = query.get('limit');
  const cursor = query.get('cursor');
  if (limitText === null) {
    sendJson(ctx.res, 200, { conversations: all.map(conversationSummary), nextCursor: null });
    return;
  }
  const limit = parseLimit(limitText);
  const rest = cursor ? afterCursor(all, cursor) : all;
  const pageItems = rest.slice(0, limit);
  const nextCursor = rest.length > limit ? encodeCursor(pageItems[pageItems.length - 1]) : null;
  sendJson(ctx.res, 200, { conversations: pageItems.map(conversationSummary), nextCursor });
}

function get(ctx: Ctx): void {
  const { store } = ctx.svc;
  const conversation = ownConversation(store, ctx.user.id, ctx.params[0]);
  sendJson(ctx.res, 200, { conversation: conversationSummary(conversation), messages: threadView(store, conversation) });
}

function update(ctx: Ctx): void {
  const { store } = ctx.svc;
  const conversation = ownConversation(store, ctx.user.id, ctx.params[0]);
  const body = jsonBody(ctx);
  const title = optionalString(body, 'title');
  const pinned = optionalBoolean(body, 'pinned');
  const archived = optionalBoolean(body, 'archived');
  const groupId = body.groupId;
  if (title !== undefined && (title.trim() === '' || title.length > MAX_TITLE)) {
    throw new HttpError(400, `O título tem de ter de 1 a ${MAX_TITLE} caracteres.`);
  }
  if (groupId !== undefined && groupId !== null) {
    if (typeof groupId !== 'string') throw new HttpError(400, 'O campo groupId tem de ser texto ou null.');
    ownGroup(store, ctx.user.id, groupId);
  }
  // Every field is checked before any is applied, so a refused change changes nothing.
  if (title !== undefined) conversation.title = title.trim();
  if (pinned !== undefined) conversation.pinned = pinned;
  if (archived !== undefined) conversation.archived = archived;
  if (groupId !== undefined) conversation.groupId = groupId as string | null;
  sendJson(ctx.res, 200, { conversation: conversationSummary(conversation) });
}

function remove(ctx: Ctx): void {
  const { store } = ctx.svc;
  const conversation = ownConversation(store, ctx.user.id, ctx.params[0]);
  cancelGenerations(ctx.svc, conversation.id);
  deleteConversation(store, conversation);
  sendEmpty(ctx.res);
}

function switchLeaf(ctx: Ctx): void {
  const { store } = ctx.svc;
  const conversation = ownConversation(store, ctx.user.id, ctx.params[0]);
  chooseBranch(store, conversation, requiredString(jsonBody(ctx), 'messageId'));
  sendJson(ctx.res, 200, { messages: threadView(store, conversation) });
}

function snippet(text: string, at: number): string {
  const start = Math.max(0, at - 40);
  const end = Math.min(text.length, at + 80);
  return `${start > 0 ? '…' : ''}${text.slice(start, end).trim()}${end < text.length ? '…' : ''}`;
}

function search(ctx: Ctx): void {
  const { store } = ctx.svc;
  const query = foldText((ctx.url.searchParams.get('q') ?? '').trim());
  const conversations: JsonObject[] = [];
  const messages: JsonObject[] = [];
  if (query !== '') {
    const mine = [...listedConversations(store, ctx.user.id, false), ...listedConversations(store, ctx.user.id, true)];
    for (const c of mine) {
      if (conversations.length < MAX_HITS && foldText(c.title).includes(query)) conversations.push({ id: c.id, title: c.title });
    }
    const ids = new Map(mine.map((c) => [c.id, c]));
    for (const m of store.messages.values()) {
      const owner = ids.get(m.conversationId);
      // Folding keeps the length for Latin text, so the index points into the original.
      const at = owner ? foldText(m.text).indexOf(query) : -1;
      if (owner && at >= 0 && messages.length < MAX_HITS) {
        messages.push({ id: m.id, conversationId: owner.id, conversationTitle: owner.title, snippet: snippet(m.text, at) });
      }
    }
  }
  sendJson(ctx.res, 200, { conversations, messages });
}

function groupName(body: JsonObject, required: boolean): string | undefined {
  const name = required ? requiredString(body, 'name') : optionalString(body, 'name');
  if (name !== undefined && (name.trim() === '' || name.length > MAX_GROUP_NAME)) {
    throw new HttpError(400, `O nome do grupo tem de ter de 1 a ${MAX_GROUP_NAME} caracteres.`);
  }
  return name?.trim();
}

function createGroup(ctx: Ctx): void {
  const { store } = ctx.svc;
  const name = groupName(jsonBody(ctx), true) as string;
  const group = { id: nextId(store, 'g'), userId: ctx.user.id, name, memory: '' };
  store.groups.set(group.id, group);
  sendJson(ctx.res, 201, { group: groupView(group) });
}

function updateGroup(ctx: Ctx): void {
  const group = ownGroup(ctx.svc.store, ctx.user.id, ctx.params[0]);
  const body = jsonBody(ctx);
  const name = groupName(body, false);
  const memory = optionalString(body, 'memory');
  if (memory !== undefined && memory.length > MAX_MEMORY) throw new HttpError(400, `A memória tem no máximo ${MAX_MEMORY} caracteres.`);
  if (name !== undefined) group.name = name;
  if (memory !== undefined) group.memory = memory;
  sendJson(ctx.res, 200, { group: groupView(group) });
}

function removeGroup(ctx: Ctx): void {
  const { store } = ctx.svc;
  const group = ownGroup(store, ctx.user.id, ctx.params[0]);
  store.groups.delete(group.id);
  for (const c of store.conversations.values()) if (c.groupId === group.id) c.groupId = null;
  sendEmpty(ctx.res);
}

function groupsOf(store: Store, userId: string): JsonObject[] {
  return [...store.groups.values()].filter((g) => g.userId === userId).map(groupView);
}

export const conversationRoutes: Route[] = [
  { method: 'GET', path: /^\/api\/conversations$/, auth: true, run: list },
  { method: 'GET', path: /^\/api\/conversations\/([^/]+)$/, auth: true, run: get },
  { method: 'PATCH', path: /^\/api\/conversations\/([^/]+)$/, auth: true, run: update },
  { method: 'DELETE', path: /^\/api\/conversations\/([^/]+)$/, auth: true, run: remove },
  { method: 'POST', path: /^\/api\/conversations\/([^/]+)\/leaf$/, auth: true, run: switchLeaf },
  { method: 'GET', path: /^\/api\/search$/, auth: true, run: search },
  { method: 'GET', path: /^\/api\/groups$/, auth: true, run: (ctx) => sendJson(ctx.res, 200, { groups: groupsOf(ctx.svc.store, ctx.user.id) }) },
  { method: 'POST', path: /^\/api\/groups$/, auth: true, run: createGroup },
  { method: 'PATCH', path: /^\/api\/groups\/([^/]+)$/, auth: true, run: updateGroup },
  { method: 'DELETE', path: /^\/api\/groups\/([^/]+)$/, auth: true, run: removeGroup },
];
