// The copy of one local coding session on the service, which the phone follows and steers.
// Every change is queued as an update and delivered in order; a session the service forgot is
// made again and seeded with the last known state; the phone's commands are fetched, and the
// ones carried out are acknowledged and remembered across restarts so none runs twice.
import { jsonServiceRequest, type JsonRequest } from '../service-json';

export interface MirrorEvent {
  role: 'user' | 'assistant' | 'tool' | 'system';
  text: string;
  ok?: boolean;
  todos?: unknown[];
}

export interface MirrorPending {
  id: string;
  kind: string;
  summary: string;
  detail?: string;
  requiresLocalReview?: boolean;
}

export interface MirrorUpdate {
  status?: 'idle' | 'thinking' | 'awaiting-approval' | 'error' | 'done';
  pending?: MirrorPending | null;
  model?: string;
  effort?: string;
  title?: string;
  events?: MirrorEvent[];
  [field: string]: unknown;
}

export type MirrorCommandKind = 'message' | 'approve' | 'deny' | 'stop' | 'model' | 'effort';

export interface MirrorCommand {
  id: string;
  kind: MirrorCommandKind;
  text?: string;
  approvalId?: string;
  model?: string;
  effort?: string;
}

export interface ReceiptsStore {
  load(): string[];
  save(ids: string[]): void;
}

// What the workspace needs of a mirror; tests give a fake.
export interface Mirror {
  readonly id: string | null;
  readonly online: boolean;
  start(cwd: string, model: string, extra: Record<string, unknown>, history: MirrorEvent[]): Promise<void>;
  push(update: MirrorUpdate): Promise<void>;
  poll(): Promise<MirrorCommand[]>;
  handled(commandId: string): void;
  end(): Promise<void>;
}

export interface SessionMirrorOptions {
  baseUrl: string;
  token: string;
  receipts?: ReceiptsStore;
  onUnauthorized?: () => void;
  fetchFn?: typeof fetch;
  now?: () => number;
}

const sessionsPath = '/api/code/sessions';
const historyKept = 50;
const queueLimit = 100;
const eventTextLimit = 20_000;
const processedLimit = 1000;
const acknowledgedPerRequest = 100;
const onlineForMs = 15_000;
const commandKinds = new Set<string>(['message', 'approve', 'deny', 'stop', 'model', 'effort']);

type QueuedUpdate = MirrorUpdate & { updateId: string };

function cutPending(pending: MirrorPending): MirrorPending {
  const summary = pending.summary.slice(0, 500);
  const detail = pending.detail?.slice(0, 4000);
  const cut = summary.length < pending.summary.length || (detail ?? '').length < (pending.detail ?? '').length;
  const record: MirrorPending = { ...pending, summary, requiresLocalReview: pending.requiresLocalReview === true || cut };
  if (detail !== undefined) record.detail = detail;
  return record;
}

function commandOf(value: unknown): MirrorCommand | null {
  if (!value || typeof value !== 'object') return null;
  const raw = value as Record<string, unknown>;
  if ((typeof raw.id !== 'string' && typeof raw.id !== 'number') || !commandKinds.has(String(raw.kind))) return null;
  const command: MirrorCommand = { id: String(raw.id), kind: raw.kind as MirrorCommandKind };
  for (const field of ['text', 'approvalId', 'model', 'effort'] as const) if (typeof raw[field] === 'string') command[field] = raw[field];
  return command;
}

export class SessionMirror implements Mirror {
  private remoteId: string | null = null;
  private config: Record<string, unknown> | null = null;
  private stopped = false;
  private connecting: Promise<void> | null = null;
  private delivering: Promise<void> | null = null;
  private queue: QueuedUpdate[] = [];
  private readonly snapshot: MirrorUpdate = {};
  private history: MirrorEvent[] = [];
  private initialHistory: MirrorEvent[] = [];
  private readonly handledIds = new Set<string>();
  private readonly processed: Set<string>;
  private lastContact = 0;
  private readonly options: SessionMirrorOptions;
  private readonly send: JsonRequest;

  constructor(options: SessionMirrorOptions) {
    this.options = options;
    this.send = jsonServiceRequest(options);
    let loaded: string[] = [];
    try {
      loaded = options.receipts?.load() ?? [];
    } catch {
      // no receipts: at worst a command already carried out is offered again
    }
    this.processed = new Set(loaded.slice(-processedLimit));
  }

  get id(): string | null {
    return this.remoteId;
  }

  get online(): boolean {
    return this.remoteId !== null && this.now() - this.lastContact < onlineForMs;
  }

  async start(cwd: string, model: string, extra: Record<string, unknown>, history: MirrorEvent[]): Promise<void> {
    this.config = { cwd, model, ...extra };
    this.history = history.slice(-historyKept);
    this.initialHistory = [...history];
    await this.connect();
    await this.push({ status: 'idle', pending: null });
  }

  async push(update: MirrorUpdate): Promise<void> {
    const { events, ...rest } = update;
    if (rest.pending) rest.pending = cutPending(rest.pending);
    Object.assign(this.snapshot, rest);
    const queued: QueuedUpdate = { ...rest, updateId: crypto.randomUUID() };
    if (events) {
      queued.events = events.map((event) => (event.text.length > eventTextLimit ? { ...event, text: event.text.slice(0, eventTextLimit) } : event));
      this.history = [...this.history, ...queued.events].slice(-historyKept);
    }
    this.queue.push(queued);
    if (this.queue.length > queueLimit) this.queue = [{ ...this.snapshot, events: [...this.history], updateId: crypto.randomUUID() }];
    await this.deliver();
  }

  async poll(): Promise<MirrorCommand[]> {
    await this.deliver();
    const id = this.remoteId;
    if (id === null || this.stopped) return [];
    try {
      if (this.handledIds.size > 0) {
        const ids = [...this.handledIds].slice(0, acknowledgedPerRequest);
        const response = await this.request('PATCH', `/${id}/commands`, { ids });
        if (response.status === 404) return this.forget(id), [];
        if (response.ok) for (const done of ids) this.handledIds.delete(done);
      }
      const response = await this.request('GET', `/${id}/commands?delivery=acknowledged`);
      if (response.status === 404) return this.forget(id), [];
      if (!response.ok) return [];
      const body = (await response.json()) as { commands?: unknown };
      const commands: MirrorCommand[] = [];
      for (const command of Array.isArray(body?.commands) ? body.commands.map(commandOf) : []) {
        if (!command) continue;
        if (this.processed.has(command.id)) this.handledIds.add(command.id);
        else commands.push(command);
      }
      return commands;
    } catch {
      return [];
    }
  }

  handled(commandId: string): void {
    this.processed.delete(commandId);
    this.processed.add(commandId);
    while (this.processed.size > processedLimit) this.processed.delete(this.processed.values().next().value as string);
    try {
      this.options.receipts?.save([...this.processed]);
    } catch {
      // kept in memory for this run all the same
    }
    this.handledIds.add(commandId);
  }

  async end(): Promise<void> {
    this.stopped = true;
    const id = this.remoteId;
    this.remoteId = null;
    this.queue = [];
    if (id !== null) await this.request('DELETE', `/${id}`).catch(() => undefined);
  }

  private now(): number {
    return (this.options.now ?? Date.now)();
  }

  private forget(id: string): void {
    if (this.remoteId === id) this.remoteId = null;
  }

  private async request(method: string, suffix: string, body?: unknown): Promise<Response> {
    const response = await this.send(method, `${sessionsPath}${suffix}`, body);
    if (response.ok) this.lastContact = this.now();
    return response;
  }

  // Single-flight: callers while a connection is being made share it.
  private connect(): Promise<void> {
    if (this.stopped || this.remoteId !== null || this.config === null) return Promise.resolve();
    this.connecting ??= this.makeSession();
    return this.connecting;
  }

  private async makeSession(): Promise<void> {
    try {
      const body = { ...this.config, ...(this.snapshot.model !== undefined ? { model: this.snapshot.model } : {}) };
      let answer: { id?: unknown; resumed?: unknown };
      try {
        const response = await this.request('POST', '', body);
        if (!response.ok) return;
        answer = (await response.json()) as typeof answer;
      } catch {
        return;
      }
      const id = typeof answer?.id === 'string' || typeof answer?.id === 'number' ? String(answer.id) : null;
      if (id === null) return;
      if (this.stopped) {
        await this.request('DELETE', `/${id}`).catch(() => undefined);
        return;
      }
      this.remoteId = id;
      if (answer.resumed !== true) {
        this.handledIds.clear();
        const history = this.initialHistory.length > 0 ? this.initialHistory : this.history;
        const seeding: QueuedUpdate[] = [{ ...this.snapshot, updateId: crypto.randomUUID() }];
        for (let at = 0; at < history.length; at += historyKept) seeding.push({ events: history.slice(at, at + historyKept), updateId: crypto.randomUUID() });
        this.queue = seeding;
      }
      this.initialHistory = [];
    } finally {
      this.connecting = null;
    }
  }

  // Single-flight, like connect; the loop takes updates queued while it runs.
  private deliver(): Promise<void> {
    this.delivering ??= this.sendQueued();
    return this.delivering;
  }

  private async sendQueued(): Promise<void> {
    try {
      await this.connect();
      while (this.remoteId !== null && !this.stopped && this.queue.length > 0) {
        const id = this.remoteId;
        const update = this.queue[0];
        let response: Response;
        try {
          response = await this.request('POST', `/${id}/events`, update);
        } catch {
          return;
        }
        if (response.status === 404) return this.forget(id);
        if (!response.ok) return;
        if (this.queue[0] === update) this.queue.shift();
      }
    } finally {
      this.delivering = null;
    }
  }
}
