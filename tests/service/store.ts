// The in-memory store: accounts, device credentials, conversations with their
// message trees, groups and uploaded files. Everything is deterministic: ids come
// from counters and credentials from digests of counters.
import { createHash } from 'node:crypto';
import { HttpError, type Json, type JsonObject } from './http.ts';

export interface Clock {
  now(): number;
}

// With a fixed start the clock moves one second per reading, so stored times
// differ and sort, yet every run gives the same values.
export function makeClock(fixedStart?: number): Clock {
  if (fixedStart === undefined) return { now: () => Date.now() };
  let next = fixedStart;
  return {
    now: () => {
      const value = next;
      next += 1000;
      return value;
    },
  };
}

export interface User {
  id: string;
  email: string;
  name: string | null;
  createdAt: string;
}

export type MessageStatus = 'complete' | 'stopped' | 'error' | 'streaming';

export interface Message {
  id: string;
  conversationId: string;
  parentId: string | null;
  role: 'user' | 'assistant';
  content: JsonObject[];
  text: string;
  model: string | null;
  status: MessageStatus;
  inputTokens: number;
  outputTokens: number;
  error: string | null;
  generationMs: number | null;
  createdAt: string;
  childIds: string[];
  activeChildId: string | null;
}

export interface Conversation {
  id: string;
  userId: string;
  title: string;
  pinned: boolean;
  groupId: string | null;
  archived: boolean;
  temporary: boolean;
  createdAt: string;
  lastMessageAt: string;
  rootIds: string[];
  activeRootId: string | null;
}

export interface Group {
  id: string;
  userId: string;
  name: string;
  memory: string;
}

export interface StoredFile {
  id: string;
  userId: string;
  fileName: string;
  mediaType: string;
  bytes: Buffer;
  // Served as this many bytes, zeros after its own; `undeclared`: with no content-length.
  padTo?: number;
  undeclared?: boolean;
}

export interface AuthCode {
  state: string;
  challenge: string;
  userId: string;
  expiresAt: number;
}

export interface HandoffCode {
  userId: string;
  expiresAt: number;
}

export interface Store {
  clock: Clock;
  counters: Map<string, number>;
  users: Map<string, User>;
  tokens: Map<string, string>;
  conversations: Map<string, Conversation>;
  messages: Map<string, Message>;
  groups: Map<string, Group>;
  files: Map<string, StoredFile>;
  authCodes: Map<string, AuthCode>;
  handoffCodes: Map<string, HandoffCode>;
}

export const DEFAULT_TITLE = 'New chat';

export function newStore(clock: Clock): Store {
  return {
    clock,
    counters: new Map(),
    users: new Map(),
    tokens: new Map(),
    conversations: new Map(),
    messages: new Map(),
    groups: new Map(),
    files: new Map(),
    authCodes: new Map(),
    handoffCodes: new Map(),
  };
}

export function nextNumber(store: Store, kind: string): number {
  const n = (store.counters.get(kind) ?? 0) + 1;
  store.counters.set(kind, n);
  return n;
}

export function nextId(store: Store, prefix: string): string {
  return `${prefix}${nextNumber(store, prefix)}`;
}

export function nowIso(store: Store): string {
  return new Date(store.clock.now()).toISOString();
}

// URL-safe Base64 without padding of a SHA-256 digest: always 43 characters of
// [A-Za-z0-9_-], the form the client accepts for credentials and codes.
export function digest43(text: string): string {
  return createHash('sha256').update(text, 'utf8').digest('base64url');
}

// --- accounts and credentials ---

export function findOrCreateUser(store: Store, email: string, name: string | null): User {
  const wanted = email.trim().toLowerCase();
  for (const user of store.users.values()) {
    if (user.email === wanted) return user;
  }
  const user: User = { id: nextId(store, 'u'), email: wanted, name, createdAt: nowIso(store) };
  store.users.set(user.id, user);
  return user;
}

export function issueToken(store: Store, userId: string): string {
  const token = digest43(`device-token:${nextNumber(store, 'token')}`);
  store.tokens.set(token, userId);
  return token;
}

export function userOfToken(store: Store, token: string | null): User | null {
  if (!token) return null;
  const userId = store.tokens.get(token);
  return userId ? (store.users.get(userId) ?? null) : null;
}

export function userView(user: User): JsonObject {
  return { id: user.id, name: user.name, email: user.email, createdAt: user.createdAt };
}

// --- conversations ---

export function createConversation(store: Store, userId: string, temporary: boolean): Conversation {
  const at = nowIso(store);
  const conversation: Conversation = {
    id: nextId(store, 'c'),
    userId,
    title: DEFAULT_TITLE,
    pinned: false,
    groupId: null,
    archived: false,
    temporary,
    createdAt: at,
    lastMessageAt: at,
    rootIds: [],
    activeRootId: null,
  };
  store.conversations.set(conversation.id, conversation);
  return conversation;
}

// An account's own record; another account's counts as missing.
export function owned<T extends { userId: string }>(map: Map<string, T>, userId: string, id: string, missing: string, status = 404): T {
  const record = map.get(id);
  if (!record || record.userId !== userId) throw new HttpError(status, missing);
  return record;
}

export function ownConversation(store: Store, userId: string, id: string): Conversation {
  return owned(store.conversations, userId, id, 'Conversa não encontrada.');
}

export function conversationSummary(conversation: Conversation): JsonObject {
  return {
    id: conversation.id,
    title: conversation.title,
    pinned: conversation.pinned,
    groupId: conversation.groupId,
    archived: conversation.archived,
    temporary: conversation.temporary,
    createdAt: conversation.createdAt,
    lastMessageAt: conversation.lastMessageAt,
  };
}

// Newest activity first; equal times fall back to the later id.
function newerFirst(a: Conversation, b: Conversation): number {
  if (a.lastMessageAt !== b.lastMessageAt) return a.lastMessageAt < b.lastMessageAt ? 1 : -1;
  return idNumber(b.id) - idNumber(a.id);
}

function idNumber(id: string): number {
  return Number(id.replace(/^\D+/, '')) || 0;
}

export function listedConversations(store: Store, userId: string, archived: boolean): Conversation[] {
  return [...store.conversations.values()]
    .filter((c) => c.userId === userId && !c.temporary && c.archived === archived)
    .sort(newerFirst);
}

// --- message trees ---

export interface NewMessage {
  role: 'user' | 'assistant';
  content: JsonObject[];
  text: string;
  model: string | null;
  status: MessageStatus;
  inputTokens?: number;
}

export function ownMessage(store: Store, conversation: Conversation, id: string): Message {
  const message = store.messages.get(id);
  if (!message || message.conversationId !== conversation.id) throw new HttpError(404, 'Mensagem não encontrada.');
  return message;
}

// Adds a message under its parent (null: a new root) and makes it the branch shown.
export function addMessage(store: Store, conversation: Conversation, parentId: string | null, fields: NewMessage): Message {
  const message: Message = {
    id: nextId(store, 'm'),
    conversationId: conversation.id,
    parentId,
    role: fields.role,
    content: fields.content,
    text: fields.text,
    model: fields.model,
    status: fields.status,
    inputTokens: fields.inputTokens ?? 0,
    outputTokens: 0,
    error: null,
    generationMs: null,
    createdAt: nowIso(store),
    childIds: [],
    activeChildId: null,
  };
  store.messages.set(message.id, message);
  if (parentId === null) {
    conversation.rootIds.push(message.id);
    conversation.activeRootId = message.id;
  } else {
    const parent = ownMessage(store, conversation, parentId);
    parent.childIds.push(message.id);
    parent.activeChildId = message.id;
  }
  conversation.lastMessageAt = message.createdAt;
  return message;
}

// The thread shown: from the chosen root along each message's chosen child.
export function thread(store: Store, conversation: Conversation): Message[] {
  const out: Message[] = [];
  let id = conversation.activeRootId;
  while (id) {
    const message = store.messages.get(id);
    if (!message) break;
    out.push(message);
    id = message.activeChildId;
  }
  return out;
}

function siblingIdsOf(store: Store, conversation: Conversation, message: Message): string[] {
  if (message.parentId === null) return conversation.rootIds;
  return store.messages.get(message.parentId)?.childIds ?? [message.id];
}

export function messageView(store: Store, conversation: Conversation, message: Message): JsonObject {
  const siblingIds = siblingIdsOf(store, conversation, message);
  return {
    id: message.id,
    conversationId: message.conversationId,
    parentId: message.parentId,
    siblingIndex: siblingIds.indexOf(message.id),
    siblingCount: siblingIds.length,
    siblingIds: [...siblingIds],
    role: message.role,
    content: message.content,
    text: message.text,
    model: message.model,
    status: message.status,
    inputTokens: message.inputTokens,
    outputTokens: message.outputTokens,
    costUsd: 0,
    error: message.error,
    generationMs: message.generationMs,
    createdAt: message.createdAt,
  };
}

export function threadView(store: Store, conversation: Conversation): Json[] {
  return thread(store, conversation).map((m) => messageView(store, conversation, m));
}

// Shows the branch through the given message: every ancestor points at it.
export function chooseBranch(store: Store, conversation: Conversation, messageId: string): void {
  let message = ownMessage(store, conversation, messageId);
  for (;;) {
    if (message.parentId === null) {
      conversation.activeRootId = message.id;
      return;
    }
    const parent = ownMessage(store, conversation, message.parentId);
    parent.activeChildId = message.id;
    message = parent;
  }
}

export function deleteConversation(store: Store, conversation: Conversation): void {
  for (const [id, message] of store.messages) {
    if (message.conversationId === conversation.id) store.messages.delete(id);
  }
  store.conversations.delete(conversation.id);
}

// --- groups ---

export function ownGroup(store: Store, userId: string, id: string): Group {
  return owned(store.groups, userId, id, 'Grupo não encontrado.');
}

export function groupView(group: Group): JsonObject {
  return { id: group.id, name: group.name, memory: group.memory };
}
