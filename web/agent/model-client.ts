import { SseLineParser } from '../app/sse';
import { bearerServiceRequest, type ServiceRequest } from './service-request';
import { ToolCallAssembly, type ToolCallPiece } from './tool-call-assembly';
import type { AgentMessage, TurnEvent, TurnModel, TurnRequest } from './types';

// An error that the service reported inside a turn's stream.
export class ErroDoTurno extends Error {
  readonly codigo?: string;

  constructor(message: string, codigo?: string) {
    super(message);
    this.name = 'ErroDoTurno';
    if (codigo !== undefined) this.codigo = codigo;
  }
}

export interface ModelClientOptions {
  baseUrl: string;
  token: string;
  brand: string;
  effort?: string;
  maxTokens?: number;
  client?: string;
  onUnauthorized?: () => void;
  // Replaces the bearer request (tests, another transport).
  request?: ServiceRequest;
}

export const turnPath = '/api/code/turn';
const concurrencyRetries = 6;
export const expiredSessionText = 'Sessão expirada. Corre `vebocode login` para entrar de novo.';

function wireMessage(message: AgentMessage): Record<string, unknown> {
  if (message.role === 'tool') {
    const images = message.images?.length ?? 0;
    const note = images > 0 ? `\n[${images} imagem(ns) omitida(s): este modelo não recebe imagens.]` : '';
    return { role: 'tool', tool_call_id: message.toolCallId, content: message.content + note };
  }
  if (message.role === 'assistant') {
    const wire: Record<string, unknown> = { role: 'assistant', content: message.content };
    if (message.toolCalls?.length) {
      wire.tool_calls = message.toolCalls.map((call) => ({
        id: call.id,
        type: 'function',
        function: { name: call.name, arguments: JSON.stringify(call.args ?? {}) },
      }));
    }
    return wire;
  }
  return { role: 'user', content: message.content };
}

export function turnBody(
  options: Pick<ModelClientOptions, 'brand' | 'effort' | 'maxTokens'>,
  request: Pick<TurnRequest, 'system' | 'messages' | 'tools'>,
): Record<string, unknown> {
  const messages: Record<string, unknown>[] = [];
  if (request.system !== '') messages.push({ role: 'system', content: request.system });
  for (const message of request.messages) messages.push(wireMessage(message));
  const body: Record<string, unknown> = { brand: options.brand, messages };
  if (request.tools.length > 0) {
    body.tools = request.tools.map((tool) => ({
      type: 'function',
      function: { name: tool.name, description: tool.description, parameters: tool.parameters },
    }));
  }
  body.stream = true;
  body.max_tokens = options.maxTokens ?? 4096;
  if (options.effort !== undefined) body.effort = options.effort;
  return body;
}

// How long to wait before asking again, from the reply's retry-after (seconds or an HTTP date).
export function retryDelayMs(header: string | null, now = Date.now()): number {
  if (header === null || header.trim() === '') return 5000;
  const seconds = Number(header);
  const delay = Number.isFinite(seconds) ? seconds * 1000 : Date.parse(header) - now;
  return Number.isFinite(delay) ? Math.min(30_000, Math.max(250, delay)) : 5000;
}

function abortReason(signal: AbortSignal): unknown {
  return signal.reason ?? new DOMException('Cancelado', 'AbortError');
}

function wait(ms: number, signal?: AbortSignal): Promise<void> {
  return new Promise((resolve, reject) => {
    if (signal?.aborted) return reject(abortReason(signal));
    const onAbort = () => {
      clearTimeout(timer);
      reject(abortReason(signal!));
    };
    const timer = setTimeout(() => {
      signal?.removeEventListener('abort', onAbort);
      resolve();
    }, ms);
    signal?.addEventListener('abort', onAbort, { once: true });
  });
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function errorField(body: string): { message?: string; code?: string } {
  try {
    const error = (JSON.parse(body) as { error?: unknown }).error;
    if (!error || typeof error !== 'object') return {};
    const { message, code } = error as { message?: unknown; code?: unknown };
    return { message: typeof message === 'string' ? message : undefined, code: typeof code === 'string' ? code : undefined };
  } catch {
    return {};
  }
}

// The client of the service's model-turn endpoint: every turn carries the whole conversation and
// streams back the assistant's text, the token usage and, at the end, the tool calls.
export class ModelClient implements TurnModel {
  private readonly options: ModelClientOptions;
  private readonly request: ServiceRequest;

  constructor(options: ModelClientOptions) {
    this.options = { ...options, baseUrl: options.baseUrl.replace(/\/$/, '') };
    this.request = options.request ?? bearerServiceRequest(this.options);
  }

  async *turn(request: TurnRequest): AsyncGenerator<TurnEvent> {
    const response = await this.send(JSON.stringify(turnBody(this.options, request)), request.signal);
    yield* readTurn(response.body!, request.onStatus);
  }

  private async send(body: string, signal?: AbortSignal): Promise<Response> {
    for (let attempt = 0; ; attempt++) {
      let response: Response;
      try {
        response = await this.request(turnPath, { method: 'POST', headers: { 'content-type': 'application/json' }, body, signal });
      } catch (error) {
        if (signal?.aborted) throw error;
        throw new Error(`Falha de rede a contactar a API Vebo: ${messageOf(error)}`);
      }
      if (response.ok && response.body) return response;
      const text = await response.text().catch(() => '');
      const error = errorField(text);
      if (response.status === 429 && error.code === 'plan_concurrency' && attempt < concurrencyRetries) {
        await wait(retryDelayMs(response.headers.get('retry-after')), signal);
        continue;
      }
      if (response.status === 401) throw new Error(expiredSessionText);
      throw new Error(error.message || `Erro do Vebo Code (HTTP ${response.status}).`);
    }
  }
}

interface TurnChunk {
  error?: { message?: unknown; code?: unknown };
  vebo_status?: { text?: unknown; fase?: unknown };
  usage?: { prompt_tokens?: unknown; completion_tokens?: unknown };
  choices?: { delta?: { content?: unknown; tool_calls?: ToolCallPiece[] } }[];
}

const count = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

async function* readTurn(body: ReadableStream<Uint8Array>, onStatus?: TurnRequest['onStatus']): AsyncGenerator<TurnEvent> {
  const reader = body.getReader();
  const decoder = new TextDecoder();
  const parser = new SseLineParser({ cadaLinha: true });
  const calls = new ToolCallAssembly();

  function* chunkEvents(data: string): Generator<TurnEvent> {
    const text = data.trim();
    if (text === '' || text === '[DONE]') return;
    let chunk: TurnChunk;
    try {
      chunk = JSON.parse(text) as TurnChunk;
    } catch {
      return;
    }
    if (!chunk || typeof chunk !== 'object') return;
    if (chunk.error) {
      const message = typeof chunk.error.message === 'string' && chunk.error.message !== '' ? chunk.error.message : 'erro do servidor Vebo';
      throw new ErroDoTurno(message, typeof chunk.error.code === 'string' ? chunk.error.code : undefined);
    }
    const status = chunk.vebo_status;
    if (status && typeof status.text === 'string' && status.text !== '') {
      onStatus?.(status.fase === undefined ? { texto: status.text } : { texto: status.text, fase: status.fase });
      return;
    }
    if (chunk.usage) {
      yield { type: 'usage', inputTokens: count(chunk.usage.prompt_tokens), outputTokens: count(chunk.usage.completion_tokens) };
    }
    const delta = Array.isArray(chunk.choices) ? chunk.choices[0]?.delta : undefined;
    if (!delta) return;
    if (typeof delta.content === 'string' && delta.content !== '') yield { type: 'text', text: delta.content };
    if (Array.isArray(delta.tool_calls)) for (const piece of delta.tool_calls) if (piece) calls.add(piece);
  }

  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      for (const event of parser.push(decoder.decode(value, { stream: true }))) yield* chunkEvents(event.data);
    }
    for (const event of parser.push(decoder.decode())) yield* chunkEvents(event.data);
    for (const event of parser.end()) yield* chunkEvents(event.data);
  } finally {
    reader.cancel().catch(() => {});
  }
  for (const call of calls.finish()) yield { type: 'tool-call', call };
}
