import type {
  Artifact,
  Attachment,
  ChatReply,
  ChatRequest,
  ConversationGroup,
  ConversationShare,
  ConversationSummary,
  ConversationThread,
  ModelRecord,
  Recommendation,
  SynthesizedSpeech,
  WarmupTrigger,
} from './api-types';
import type { ChatMessage } from './message-types';
import { answerBound, readJsonWithin } from './answer-bounds';
import { keepAsked, keptUnasked } from './list-trim';
import { toServerError } from './server-error';
import { readChatEvents, readChatEventsFrom } from './sse';
import { timeoutSignal } from './timeout-signal';
import { bodyBlob } from './ui/bounded-read';

// `own`'s signal, aborted also when `outer` is.
function followedSignal(outer: AbortSignal, own: AbortController): AbortSignal {
  if (outer.aborted) own.abort(outer.reason);
  else outer.addEventListener('abort', () => own.abort(outer.reason), { once: true });
  return own.signal;
}

// Every identifier goes into a path percent-encoded, so an id can never reach another endpoint.
const seg = encodeURIComponent;

export const fileTimeoutMs = 30_000;

// Where the service serves a file of the account.
export const filePath = (fileId: string) => `/api/files/${seg(fileId)}`;

// The service's API. A subclass supplies `request` (where the service is and how to sign the
// request); everything else (paths, methods, bodies, replies and errors) lives here.
export abstract class ApiTransport {
  readonly origemDoAquecimento: string = 'web';

  // `path` begins with "/api/"; a subclass keeps the caller's headers and adds its own. `fetchFn`
  // makes the request instead of fetch (one made elsewhere than on the page's thread).
  abstract request(path: string, init?: RequestInit, fetchFn?: typeof fetch): Promise<Response>;

  async ensureOk(response: Response): Promise<Response> {
    if (!response.ok) throw await toServerError(response);
    return response;
  }

  // Read within the bound of its endpoint (answer-bounds.ts: by `path`, else the answer's address);
  // `abort` ends the request past it.
  async json<T = unknown>(response: Response, abort?: () => void, path?: string): Promise<T> {
    await this.ensureOk(response);
    return (await readJsonWithin(response, { abort, maxBytes: path === undefined ? undefined : answerBound(path) })) as T;
  }

  // The address the web view loads by itself (images, links); subclasses add the service origin.
  enderecoNoServidor(path: string): string {
    return path;
  }

  protected sendJson(path: string, method: string, body: unknown, init: RequestInit = {}): Promise<Response> {
    return this.request(path, {
      ...init,
      method,
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify(body),
    });
  }

  // A GET read as JSON; an answer past its bound ends the request.
  async getJson<T>(path: string, init: RequestInit = {}): Promise<T> {
    const request = new AbortController();
    const signal = init.signal ? followedSignal(init.signal, request) : request.signal;
    return this.json<T>(await this.request(path, { ...init, signal }), () => request.abort(), path);
  }

  // Conversation changes not answered yet. A list read waits for them, so that a list asked for
  // while a conversation is deleted or changed never shows it as it was before.
  private readonly unansweredChanges = new Set<Promise<unknown>>();

  private conversationChange<T>(request: Promise<T>): Promise<T> {
    this.unansweredChanges.add(request);
    const answered = () => this.unansweredChanges.delete(request);
    request.then(answered, answered);
    return request;
  }

  private async afterConversationChanges(): Promise<void> {
    while (this.unansweredChanges.size > 0) await Promise.allSettled([...this.unansweredChanges]);
  }

  // Answers once the reply's headers are in; the caller reads `events` at its own pace.
  async send(chatRequest: ChatRequest): Promise<ChatReply> {
    const response = await this.sendJson('/api/chat', 'POST', chatRequest);
    const body = response.body;
    if (!response.ok || !body) throw await toServerError(response);
    const reader = body.getReader();
    return {
      conversationId: response.headers.get('x-conversation-id') ?? '',
      messageId: response.headers.get('x-message-id') ?? '',
      events: readChatEventsFrom(reader),
      // Ends a pending read as well; the events then finish.
      disconnect: () => void reader.cancel().catch(() => {}),
    };
  }

  // Replays the reply of `messageId` from `cursor`, the UTF-16 length of the text already held.
  async *resume(messageId: string, cursor: number): AsyncGenerator<unknown[]> {
    const response = await this.request(`/api/chat/${seg(messageId)}/stream?cursor=${cursor}`);
    if (!response.ok || !response.body) throw new Error(`resume HTTP ${response.status}`);
    yield* readChatEvents(response.body);
  }

  async stop(messageId: string): Promise<void> {
    await this.ensureOk(await this.sendJson('/api/chat/stop', 'POST', { messageId }));
  }

  // A file of the service: whole (to save it), or, with `maxBytes` (to show it in the page), read
  // only while within them: past them it rejects (TooManyBytes) as soon as the declared length or
  // the bytes read say so, and the request ends there (cancelling the body alone leaves the engine
  // fetching the rest). The desktop's transport reads a bounded file natively instead.
  async file(fileId: string, signal?: AbortSignal, maxBytes?: number): Promise<Blob> {
    const request = new AbortController();
    const response = await this.request(filePath(fileId), {
      signal: timeoutSignal(fileTimeoutMs, signal ? followedSignal(signal, request) : request.signal),
    });
    await this.ensureOk(response);
    try {
      return await bodyBlob(response, maxBytes);
    } catch (error) {
      request.abort();
      throw error;
    }
  }

  async upload(file: File, conversationId?: string): Promise<Attachment> {
    const form = new FormData();
    form.append('file', file);
    if (conversationId) form.append('conversationId', conversationId);
    const reply = await this.json<{ attachment: Attachment }>(
      await this.request('/api/files/upload', { method: 'POST', body: form }),
    );
    return reply.attachment;
  }

  async models(): Promise<ModelRecord[]> {
    return (await this.getJson<{ models: ModelRecord[] }>('/api/models')).models;
  }

  // Wakes the self-hosted model; the answer does not matter, only a network failure rejects.
  async warmup({ gatilho }: { gatilho: WarmupTrigger }): Promise<void> {
    const response = await this.sendJson('/api/chat/warmup', 'POST', { origem: this.origemDoAquecimento, gatilho });
    response.body?.cancel().catch(() => {});
  }

  async recomendacoes(consultas: string[]): Promise<Recommendation[]> {
    const reply = await this.json<{ itens?: unknown }>(
      await this.sendJson('/api/interface/recomendacoes', 'POST', { consultas }),
    );
    if (!Array.isArray(reply.itens)) return [];
    return (reply.itens as Recommendation[]).map((item) =>
      item && typeof item === 'object' && 'imagem' in item && typeof item.imagem === 'string'
        ? { ...item, imagem: this.enderecoNoServidor(item.imagem) }
        : item,
    );
  }

  async feedback(record: Record<string, unknown>): Promise<void> {
    await this.json(await this.sendJson('/api/feedback', 'POST', record));
  }

  readonly voice = {
    transcribe: async (audio: Blob, options: { language?: string } = {}): Promise<{ text: string }> => {
      const form = new FormData();
      form.append('audio', audio, 'clip.wav');
      if (options.language) form.append('language', options.language);
      return this.json(await this.request('/api/voice/stt', { method: 'POST', body: form }));
    },

    synthesize: async (text: string, options: { signal?: AbortSignal } = {}): Promise<SynthesizedSpeech> => {
      const init: RequestInit = options.signal ? { signal: options.signal } : {};
      const response = await this.ensureOk(await this.sendJson('/api/voice/tts', 'POST', { text }, init));
      const sampleRate = Number(response.headers.get('x-sample-rate'));
      return {
        audio: await response.arrayBuffer(),
        format: response.headers.get('x-audio-format') || 'wav',
        sampleRate: response.headers.has('x-sample-rate') && Number.isFinite(sampleRate) ? sampleRate : 24000,
      };
    },

    voices: async (): Promise<unknown[]> => (await this.getJson<{ voices: unknown[] }>('/api/voice/tts')).voices,
  };

  readonly conversations = {
    list: async (options: { archived?: boolean } = {}): Promise<ConversationSummary[]> => {
      await this.afterConversationChanges();
      const query = options.archived ? '?archived=true' : '';
      const reply = await this.getJson<{ conversations: ConversationSummary[] }>(`/api/conversations${query}`);
      return keepAsked(reply.conversations, keptUnasked);
    },

    listPage: async (
      options: { limit?: number; cursor?: string } = {},
    ): Promise<{ items: ConversationSummary[]; nextCursor: string | null }> => {
      await this.afterConversationChanges();
      const query = new URLSearchParams({ limit: String(options.limit ?? 60) });
      if (options.cursor) query.set('cursor', options.cursor);
      const reply = await this.getJson<{ conversations: ConversationSummary[]; nextCursor: string | null }>(
        `/api/conversations?${query}`,
      );
      return { items: keepAsked(reply.conversations, Number(query.get('limit'))), nextCursor: reply.nextCursor };
    },

    get: (id: string): Promise<ConversationThread> => this.getJson(`/api/conversations/${seg(id)}`),

    update: (id: string, change: Record<string, unknown>): Promise<ConversationSummary> =>
      this.conversationChange(
        (async () =>
          (
            await this.json<{ conversation: ConversationSummary }>(
              await this.sendJson(`/api/conversations/${seg(id)}`, 'PATCH', change),
            )
          ).conversation)(),
      ),

    remove: (id: string): Promise<void> =>
      this.conversationChange(
        (async () => {
          const response = await this.request(`/api/conversations/${seg(id)}`, { method: 'DELETE' });
          if (!response.ok) throw new Error(`HTTP ${response.status}`);
        })(),
      ),

    switchBranch: async (id: string, messageId: string): Promise<ChatMessage[]> =>
      (
        await this.json<{ messages: ChatMessage[] }>(
          await this.sendJson(`/api/conversations/${seg(id)}/leaf`, 'POST', { messageId }),
        )
      ).messages,

    getShare: (id: string): Promise<ConversationShare> => this.getJson(`/api/conversations/${seg(id)}/share`),

    createShare: async (id: string): Promise<ConversationShare> =>
      this.json(await this.request(`/api/conversations/${seg(id)}/share`, { method: 'POST' })),

    revokeShare: async (id: string): Promise<void> => {
      await this.ensureOk(await this.request(`/api/conversations/${seg(id)}/share`, { method: 'DELETE' }));
    },

    searchAll: (query: string): Promise<unknown> => this.getJson(`/api/search?q=${seg(query)}`),

    listGroups: async (): Promise<ConversationGroup[]> =>
      (await this.getJson<{ groups: ConversationGroup[] }>('/api/groups')).groups,

    createGroup: async (name: string): Promise<ConversationGroup> =>
      (await this.json<{ group: ConversationGroup }>(await this.sendJson('/api/groups', 'POST', { name }))).group,

    updateGroup: async (id: string, change: { name?: string; memory?: string | null }): Promise<ConversationGroup> =>
      (await this.json<{ group: ConversationGroup }>(await this.sendJson(`/api/groups/${seg(id)}`, 'PATCH', change)))
        .group,

    // The group's conversations leave it too.
    removeGroup: (id: string): Promise<void> =>
      this.conversationChange(
        (async () => {
          await this.ensureOk(await this.request(`/api/groups/${seg(id)}`, { method: 'DELETE' }));
        })(),
      ),
  };

  readonly artifacts = {
    list: async (): Promise<Artifact[]> => (await this.getJson<{ artifacts: Artifact[] }>('/api/artifacts')).artifacts,

    create: async (record: Record<string, unknown>): Promise<Artifact> =>
      (await this.json<{ artifact: Artifact }>(await this.sendJson('/api/artifacts', 'POST', record))).artifact,

    update: async (id: string, change: Record<string, unknown>): Promise<Artifact> =>
      (await this.json<{ artifact: Artifact }>(await this.sendJson(`/api/artifacts/${seg(id)}`, 'PATCH', change)))
        .artifact,

    remove: async (id: string): Promise<void> => {
      await this.ensureOk(await this.request(`/api/artifacts/${seg(id)}`, { method: 'DELETE' }));
    },
  };
}
