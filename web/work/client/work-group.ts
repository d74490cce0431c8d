// The service client's work groups: `work` (tasks, sessions, files, preferences and schedules) and
// `workSessions` (saved browser sessions). They are built over any ApiTransport, so the desktop
// transport, the tests' fake transport and any other subclass carry the same members.
import type { ApiTransport } from '../../app/api-transport';
import { bodyBlob } from '../../app/ui/bounded-read';
import { approvalModeOf, type ApprovalMode } from './records';
import type { Schedule, ScheduleBody, ScheduleLimits, ScheduleRun } from './schedule-records';
import type { WorkEvent } from './task-records';
import { liveBody, liveEvents, workEvents, type LiveMessage } from './work-stream';

// Every identifier goes into a path percent-encoded.
const seg = encodeURIComponent;

export interface WorkStatus {
  available: boolean;
  sessions: boolean;
  approvalMode: ApprovalMode;
  semSite: boolean;
  anexos: boolean;
  sandbox: boolean;
}

export interface WorkPreferencesRecord {
  notificar: boolean;
  modoAprovacao: ApprovalMode;
  planoAntes?: 'perguntar' | 'automatico';
  sites: { origem: string }[];
  ferramentas?: { servidor: string; servidorNome: string; ferramenta: string }[];
  [key: string]: unknown;
}

// Exactly one change per request.
export type WorkPreferencesChange =
  | { notificar: boolean }
  | { modoAprovacao: ApprovalMode }
  | { planoAntes: 'perguntar' | 'automatico' }
  | { removerSite: string }
  | { removerFerramenta: { servidor: string; ferramenta: string } };

export interface SchedulesMembers {
  listar(): Promise<{ agendamentos: Schedule[]; limites: ScheduleLimits }>;
  criar(body: ScheduleBody): Promise<Schedule>;
  atualizar(id: string, body: Partial<ScheduleBody> | { estado: 'ativo' | 'pausado' }): Promise<Schedule>;
  apagar(id: string): Promise<void>;
  executar(id: string, requestId: string): Promise<unknown>;
  execucoes(id: string, cursor?: string): Promise<{ execucoes: ScheduleRun[]; [key: string]: unknown }>;
}

// What a new task is asked with (the client adds `chat`).
export interface NewTaskBody {
  goal: string;
  url: string;
  sites: string[];
  brand: string;
  requestId: string;
  conversationId?: string;
  approvalMode?: ApprovalMode;
  anexos?: string[];
  conectores?: string[] | null;
}

export interface SessionMessageBody {
  texto: string;
  requestId: string;
  perguntaId?: string;
  anexos?: string[];
}

export type Decision = 'approve' | 'deny' | 'stop';

export interface WorkConnector {
  id: string;
  ligado: boolean;
  nome: string;
  servico?: string;
  erro?: string;
  logo?: string;
}

export interface PageProcessor {
  model: string;
  base: string;
  providers: string[];
}

// The views test for each member they need and hide the feature without it: every member is
// optional to them, though the desktop client has them all. Replies of tasks, sessions and events
// are raw here; the views normalise them with the task records.
export interface WorkGroup {
  create?(body: NewTaskBody): Promise<{ conversationId?: string; [key: string]: unknown }>;
  read?(id: string): Promise<unknown>;
  decide?(id: string, action: Decision, ticket?: string, options?: { sempre?: boolean }): Promise<void>;
  session?(id: string, after?: number): Promise<unknown>;
  events?(id: string, after: number, signal?: AbortSignal): AsyncGenerator<WorkEvent>;
  message?(id: string, body: SessionMessageBody): Promise<{ entregue: 'agora' | 'nova_execucao'; conversationId?: string }>;
  continue?(id: string, requestId: string): Promise<{ conversationId?: string; [key: string]: unknown }>;
  setMode?(id: string, mode: ApprovalMode): Promise<void>;
  audit?(id: string): Promise<unknown[]>;
  files?(id: string): Promise<unknown[]>;
  saveToLibrary?(id: string): Promise<unknown>;
  conectores?(): Promise<WorkConnector[]>;
  setConectores?(id: string, list: string[] | null): Promise<void>;
  processor?(brand: string): Promise<PageProcessor | null>;
  status?(): Promise<WorkStatus>;
  sessions?(query: { filtro?: string; cursor?: string }): Promise<{ sessoes: unknown[]; nextCursor?: string | null }>;
  // With `maxBytes`, a file past it rejects (TooManyBytes) without being read whole.
  fileBlob?(url: string, maxBytes?: number): Promise<Blob>;
  preferences?(): Promise<WorkPreferencesRecord>;
  setPreferences?(body: WorkPreferencesChange): Promise<WorkPreferencesRecord>;
  agendamentos?: SchedulesMembers;
}

export interface SavedBrowserSession {
  id: string;
  origin: string;
  enabled: boolean;
  updatedAt: string;
  expiresAt: string;
  lastUsedAt?: string | null;
  cookieCount: number;
}

export interface SavedSessionsGroup {
  list(): Promise<SavedBrowserSession[]>;
  update(id: string, enabled: boolean): Promise<void>;
  remove(id: string): Promise<void>;
}

export interface WorkLiveGroup {
  connect(taskId: string, signal?: AbortSignal): AsyncGenerator<LiveMessage>;
  // The same stream unread: its bytes, which the live view parses off the page's thread.
  body?(taskId: string, signal?: AbortSignal): Promise<ReadableStream<Uint8Array>>;
  command(taskId: string, body: Record<string, unknown>): Promise<unknown>;
  keyframes(taskId: string): Promise<unknown[]>;
  keyframe(taskId: string, seq: number, maxBytes?: number): Promise<Blob>;
}

export interface WorkGroups {
  work: Required<WorkGroup>;
  workSessions: SavedSessionsGroup;
  workLive: WorkLiveGroup;
}

const noStore: RequestInit = { cache: 'no-store' };

// A work file's path: one or more segments under /api/work/files/, none of them "." or "..", and
// no query, fragment, backslash or encoded slash, so the path can only ever name a work file.
const filePath = /^\/api\/work\/files\/[^?#\\]+$/;

export function isWorkFilePath(url: string): boolean {
  if (!filePath.test(url) || /%2f|%5c/i.test(url)) return false;
  return url
    .slice('/api/work/files/'.length)
    .split('/')
    .every((segment) => segment !== '' && segment !== '.' && segment !== '..' && !/^%2e(%2e)?$|^\.%2e$|^%2e\.$/i.test(segment));
}

function send(transport: ApiTransport, path: string, method: string, body?: unknown): Promise<Response> {
  if (body === undefined) return transport.request(path, { method });
  return transport.request(path, {
    method,
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify(body),
  });
}

async function getJson<T>(transport: ApiTransport, path: string): Promise<T> {
  return transport.json<T>(await transport.request(path, noStore));
}

// A read that answers null when the service no longer has the record.
async function getJsonOrNull<T>(transport: ApiTransport, path: string): Promise<T | null> {
  const response = await transport.request(path, noStore);
  if (response.status === 404) return null;
  return transport.json<T>(response);
}

async function sendOk(transport: ApiTransport, path: string, method: string, body?: unknown): Promise<void> {
  await transport.ensureOk(await send(transport, path, method, body));
}

async function sendForJson<T>(transport: ApiTransport, path: string, method: string, body?: unknown): Promise<T> {
  return transport.json<T>(await send(transport, path, method, body));
}

function schedulesOf(transport: ApiTransport): SchedulesMembers {
  return {
    listar: () => getJson(transport, '/api/work/schedules'),
    criar: async (body) =>
      (await transport.json<{ agendamento: Schedule }>(await send(transport, '/api/work/schedules', 'POST', body)))
        .agendamento,
    atualizar: async (id, body) =>
      (
        await transport.json<{ agendamento: Schedule }>(
          await send(transport, `/api/work/schedules/${seg(id)}`, 'PATCH', body),
        )
      ).agendamento,
    apagar: async (id) => {
      await transport.ensureOk(await send(transport, `/api/work/schedules/${seg(id)}`, 'DELETE'));
    },
    executar: async (id, requestId) =>
      (
        await transport.json<{ execucao: unknown }>(
          await send(transport, `/api/work/schedules/${seg(id)}/run`, 'POST', { requestId }),
        )
      ).execucao,
    execucoes: (id, cursor) =>
      getJson(transport, `/api/work/schedules/${seg(id)}/runs${cursor ? `?cursor=${seg(cursor)}` : ''}`),
  };
}

function taskMembers(transport: ApiTransport) {
  const session = (id: string) => `/api/work/sessions/${seg(id)}`;
  return {
    create: (body: NewTaskBody) =>
      sendForJson<{ conversationId?: string }>(transport, '/api/work/tasks', 'POST', { ...body, chat: true }),
    read: (id: string) => getJsonOrNull(transport, `/api/work/tasks/${seg(id)}`),
    decide: (id: string, action: Decision, ticket?: string, options?: { sempre?: boolean }) =>
      sendOk(transport, `/api/work/tasks/${seg(id)}`, 'POST', {
        action,
        ...(ticket === undefined ? {} : { ticket }),
        ...(options?.sempre === true ? { sempre: true } : {}),
      }),
    session: (id: string, after = 0) => getJsonOrNull(transport, `${session(id)}?after=${after}`),
    events: (id: string, after: number, signal?: AbortSignal) => workEvents(transport, id, after, signal),
    message: (id: string, body: SessionMessageBody) =>
      sendForJson<{ entregue: 'agora' | 'nova_execucao'; conversationId?: string }>(transport, `${session(id)}/mensagens`, 'POST', body),
    continue: (id: string, requestId: string) =>
      sendForJson<{ conversationId?: string }>(transport, `${session(id)}/continuar`, 'POST', { requestId }),
    setMode: (id: string, mode: ApprovalMode) => sendOk(transport, session(id), 'PATCH', { modoAprovacao: mode }),
    audit: async (id: string) => (await getJson<{ entradas: unknown[] }>(transport, `${session(id)}/audit`)).entradas,
    files: async (id: string) => (await getJson<{ ficheiros: unknown[] }>(transport, `${session(id)}/files`)).ficheiros,
    saveToLibrary: (id: string) => sendForJson(transport, `/api/work/files/${seg(id)}/biblioteca`, 'POST'),
    conectores: async () => (await getJson<{ conectores: WorkConnector[] }>(transport, '/api/work/conectores')).conectores,
    setConectores: (id: string, list: string[] | null) => sendOk(transport, session(id), 'PATCH', { conectores: list }),
    processor: async (brand: string) =>
      (await getJsonOrNull<{ processor: PageProcessor | null }>(transport, `/api/work/processor?brand=${seg(brand)}`))
        ?.processor ?? null,
  };
}

export function workLiveOf(transport: ApiTransport): WorkLiveGroup {
  const task = (id: string) => `/api/work/tasks/${seg(id)}`;
  return {
    connect: (taskId, signal) => liveEvents(transport, taskId, signal),
    body: (taskId, signal) => liveBody(transport, taskId, signal),
    command: (taskId, body) => sendForJson(transport, `${task(taskId)}/ao-vivo`, 'POST', body),
    keyframes: async (taskId) =>
      (await getJsonOrNull<{ keyframes: unknown[] }>(transport, `${task(taskId)}/replay`))?.keyframes ?? [],
    keyframe: async (taskId, seq, maxBytes) =>
      bodyBlob(await transport.ensureOk(await transport.request(`${task(taskId)}/replay/${seq}`, noStore)), maxBytes),
  };
}

export function workGroupOf(transport: ApiTransport): Required<WorkGroup> {
  return {
    ...taskMembers(transport),
    status: async () => {
      const reply = await getJson<Record<string, unknown>>(transport, '/api/work/tasks');
      const tools = reply.ferramentas as Record<string, unknown> | null | undefined;
      return {
        available: reply.available === true,
        sessions: reply.sessions === true,
        approvalMode: approvalModeOf(reply.approvalMode),
        semSite: reply.semSite === true,
        anexos: reply.anexos === true,
        sandbox: typeof tools === 'object' && tools !== null && tools.sandbox === true,
      };
    },
    sessions: ({ filtro, cursor }) => {
      const query = new URLSearchParams();
      if (filtro) query.set('filtro', filtro);
      if (cursor) query.set('cursor', cursor);
      return getJson(transport, `/api/work/sessions?${query}`);
    },
    fileBlob: async (url, maxBytes) => {
      if (!isWorkFilePath(url)) throw new Error('Ficheiro inválido.');
      return bodyBlob(await transport.ensureOk(await transport.request(url, noStore)), maxBytes);
    },
    preferences: () => getJson(transport, '/api/work/preferences'),
    setPreferences: async (body) => transport.json(await send(transport, '/api/work/preferences', 'PATCH', body)),
    agendamentos: schedulesOf(transport),
  };
}

export function savedSessionsGroupOf(transport: ApiTransport): SavedSessionsGroup {
  return {
    list: async () => (await getJson<{ sessions: SavedBrowserSession[] }>(transport, '/api/work/saved-sessions')).sessions,
    update: async (id, enabled) => {
      await transport.ensureOk(await send(transport, `/api/work/saved-sessions/${seg(id)}`, 'PATCH', { enabled }));
    },
    remove: async (id) => {
      await transport.ensureOk(await send(transport, `/api/work/saved-sessions/${seg(id)}`, 'DELETE'));
    },
  };
}

// Gives a service client its work groups (once); the chat tells a client with them by `work`.
export function withWorkGroups<T extends ApiTransport>(transport: T): T & WorkGroups {
  return Object.assign(transport, {
    work: workGroupOf(transport),
    workSessions: savedSessionsGroupOf(transport),
    workLive: workLiveOf(transport),
  });
}

// The work groups of a client, as far as it has them.
export function workGroupsOf(transport: ApiTransport): { work?: WorkGroup; workSessions?: SavedSessionsGroup; workLive?: WorkLiveGroup } {
  return transport as ApiTransport & Partial<WorkGroups>;
}
