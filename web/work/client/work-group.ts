// The service client's work groups: `work` (tasks, sessions, files, preferences and schedules) and
// `workSessions` (saved browser sessions). They are built over any ApiTransport, so the desktop
// transport, the tests' fake transport and any other subclass carry the same members.
import type { ApiTransport } from '../../app/api-transport';
import { approvalModeOf, type ApprovalMode } from './records';
import type { Schedule, ScheduleBody, ScheduleLimits, ScheduleRun } from './schedule-records';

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

// The views test for each member they need and hide the feature without it: every member is
// optional to them, though the desktop client has them all.
export interface WorkGroup {
  status?(): Promise<WorkStatus>;
  sessions?(query: { filtro?: string; cursor?: string }): Promise<{ sessoes: unknown[]; nextCursor?: string | null }>;
  fileBlob?(url: string): Promise<Blob>;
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

export interface WorkGroups {
  work: Required<WorkGroup>;
  workSessions: SavedSessionsGroup;
}

const noStore: RequestInit = { cache: 'no-store' };

const filePath = /^\/api\/work\/files\/[^?#]+$/;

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

export function workGroupOf(transport: ApiTransport): Required<WorkGroup> {
  return {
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
    fileBlob: async (url) => {
      if (!filePath.test(url)) throw new Error('Ficheiro inválido.');
      return (await transport.ensureOk(await transport.request(url, noStore))).blob();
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
  return Object.assign(transport, { work: workGroupOf(transport), workSessions: savedSessionsGroupOf(transport) });
}

// The work groups of a client, as far as it has them.
export function workGroupsOf(transport: ApiTransport): { work?: WorkGroup; workSessions?: SavedSessionsGroup } {
  return transport as ApiTransport & Partial<WorkGroups>;
}
