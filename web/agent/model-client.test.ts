import { afterEach, describe, expect, it, vi } from 'vitest';
import { jsonResponse, sseResponse } from '../test/fake-service';
import { ErroDoTurno, ModelClient, retryDelayMs, turnBody } from './model-client';
import { bearerServiceRequest } from './service-request';
import type { TurnEvent, TurnRequest } from './types';

const delta = (d: Record<string, unknown>) => ({ choices: [{ delta: d }] });
const piece = (index: number, fn: Record<string, unknown>, id?: string) => delta({ tool_calls: [{ index, ...(id ? { id } : {}), function: fn }] });

function clientAnswering(...replies: (() => Response)[]) {
  const sent: { path: string; init: RequestInit }[] = [];
  const client = new ModelClient({
    baseUrl: 'http://svc/',
    token: 't',
    brand: 'zelto',
    request: async (path, init) => {
      sent.push({ path, init });
      const next = replies.shift();
      if (!next) throw new Error('no more replies');
      return next();
    },
  });
  return { client, sent };
}

async function collect(client: ModelClient, request: Partial<TurnRequest> = {}): Promise<TurnEvent[]> {
  const events: TurnEvent[] = [];
  for await (const event of client.turn({ system: '', messages: [], tools: [], ...request })) events.push(event);
  return events;
}

afterEach(() => vi.useRealTimers());

describe('the turn request', () => {
  const tool = { name: 'read_file', description: 'Lê', parameters: { type: 'object', properties: {}, required: [] } };

  it.each([
    ['no system text and no tools', { system: '', messages: [], tools: [] }, {}, { brand: 'ruvel', messages: [], stream: true, max_tokens: 4096 }],
    [
      'system text, tools, effort and token limit in wire order',
      { system: 'S', messages: [{ role: 'user' as const, content: 'olá' }], tools: [tool] },
      { effort: 'max', maxTokens: 16384 },
      {
        brand: 'ruvel',
        messages: [
          { role: 'system', content: 'S' },
          { role: 'user', content: 'olá' },
        ],
        tools: [{ type: 'function', function: tool }],
        stream: true,
        max_tokens: 16384,
        effort: 'max',
      },
    ],
  ])('%s', (_name, request, options, expected) => {
    const body = turnBody({ brand: 'ruvel', ...options }, request);
    expect(JSON.stringify(body)).toBe(JSON.stringify(expected));
  });

  it('maps assistant calls and tool results, counting omitted images', () => {
    const body = turnBody(
      { brand: 'zelto' },
      {
        system: '',
        tools: [],
        messages: [
          { role: 'assistant', content: '', toolCalls: [{ id: 'c1', name: 'grep', args: { pattern: 'x' } }] },
          { role: 'tool', content: 'saída', toolCallId: 'c1', isError: true, images: [{}, {}] },
        ],
      },
    );
    expect(JSON.stringify(body.messages)).toBe(
      JSON.stringify([
        { role: 'assistant', content: '', tool_calls: [{ id: 'c1', type: 'function', function: { name: 'grep', arguments: '{"pattern":"x"}' } }] },
        { role: 'tool', tool_call_id: 'c1', content: 'saída\n[2 imagem(ns) omitida(s): este modelo não recebe imagens.]' },
      ]),
    );
  });

  it('posts to the turn endpoint with the headers in order, and tells of a 401', async () => {
    const calls: [string, RequestInit][] = [];
    const onUnauthorized = vi.fn();
    const request = bearerServiceRequest({ baseUrl: 'http://svc/', token: 'abc', client: 'vebochat-desktop/1 (linux)', onUnauthorized }, async (url, init) => {
      calls.push([String(url), init!]);
      return jsonResponse({}, { status: 401 });
    });
    const client = new ModelClient({ baseUrl: 'http://svc', token: 'abc', brand: 'zelto', request });
    await expect(collect(client)).rejects.toThrow('Sessão expirada. Corre `vebocode login` para entrar de novo.');
    expect(calls[0][0]).toBe('http://svc/api/code/turn');
    expect(calls[0][1].method).toBe('POST');
    expect(Object.entries(calls[0][1].headers as Record<string, string>)).toEqual([
      ['content-type', 'application/json'],
      ['authorization', 'Bearer abc'],
      ['x-vebo-client', 'vebochat-desktop/1 (linux)'],
    ]);
    expect(onUnauthorized).toHaveBeenCalledOnce();
  });
});

describe('reading a turn', () => {
  it.each<[string, unknown[], TurnEvent[]]>([
    [
      'pieces of one call across chunks, usage before text',
      [
        piece(0, { name: 'read_' }, 'c1'),
        { usage: { prompt_tokens: 10 }, ...delta({ content: 'a' }) },
        piece(0, { name: 'file', arguments: '{"path":' }),
        piece(0, { arguments: '"x"}' }),
        '[DONE]',
      ],
      [
        { type: 'usage', inputTokens: 10, outputTokens: 0 },
        { type: 'text', text: 'a' },
        { type: 'tool-call', call: { id: 'c1', name: 'read_file', args: { path: 'x' } } },
      ],
    ],
    [
      'a later id replaces, calls in order of first appearance, no [DONE]',
      [piece(1, { name: 'b' }, 'x'), piece(0, { name: 'a' }, 'y'), piece(1, { name: 'c' }, 'z')],
      [
        { type: 'tool-call', call: { id: 'z', name: 'bc', args: {} } },
        { type: 'tool-call', call: { id: 'y', name: 'a', args: {} } },
      ],
    ],
    [
      'bad argument texts, an array, a nameless entry and a missing id',
      [piece(0, { name: 'a', arguments: '{"x":' }, 'i0'), piece(1, { name: 'b', arguments: '[1,2]' }, 'i1'), piece(2, { arguments: '{}' }), piece(3, { name: 'c', arguments: '"s"' })],
      [
        { type: 'tool-call', call: { id: 'i0', name: 'a', args: {} } },
        { type: 'tool-call', call: { id: 'i1', name: 'b', args: [1, 2] as unknown as Record<string, unknown> } },
        { type: 'tool-call', call: { id: 'call_rzl', name: 'c', args: {} } },
      ],
    ],
    ['malformed chunks are skipped', ['{oops', '', { choices: [] }, delta({ content: 'ok' })], [{ type: 'text', text: 'ok' }]],
  ])('%s', async (_name, chunks, expected) => {
    const { client } = clientAnswering(() => sseResponse(chunks));
    expect(await collect(client)).toEqual(expected);
  });

  it('hands status notices to the listener and uses nothing else of their chunk', async () => {
    const { client } = clientAnswering(() =>
      sseResponse([{ vebo_status: { text: 'A arrancar', fase: 'zelto' }, ...delta({ content: 'x' }) }, { vebo_status: { text: 'Pronto' } }]),
    );
    const statuses: unknown[] = [];
    expect(await collect(client, { onStatus: (s) => statuses.push(s) })).toEqual([]);
    expect(statuses).toEqual([{ texto: 'A arrancar', fase: 'zelto' }, { texto: 'Pronto' }]);
  });

  it('throws ErroDoTurno after the text already handed out, with no tool call', async () => {
    const { client } = clientAnswering(() =>
      sseResponse([delta({ content: 'meio' }), piece(0, { name: 'a' }, 'c'), { error: { message: '', code: 'overloaded' } }]),
    );
    const events: TurnEvent[] = [];
    const failure = await (async () => {
      try {
        for await (const event of client.turn({ system: '', messages: [], tools: [] })) events.push(event);
      } catch (error) {
        return error;
      }
    })();
    expect(events).toEqual([{ type: 'text', text: 'meio' }]);
    expect(failure).toBeInstanceOf(ErroDoTurno);
    expect(failure).toMatchObject({ name: 'ErroDoTurno', message: 'erro do servidor Vebo', codigo: 'overloaded' });
  });
});

describe('failures and the concurrency retry', () => {
  it.each([
    ['429 with another code', jsonResponse({ error: { message: 'Limite', code: 'quota' } }, { status: 429 }), 'Limite'],
    ['500 with a message', jsonResponse({ error: { message: 'Avaria' } }, { status: 500 }), 'Avaria'],
    ['502 with HTML', new Response('<html>', { status: 502 }), 'Erro do Vebo Code (HTTP 502).'],
    ['401 whatever the body', jsonResponse({ error: { message: 'x' } }, { status: 401 }), 'Sessão expirada. Corre `vebocode login` para entrar de novo.'],
    ['success without a body', new Response(null, { status: 200 }), 'Erro do Vebo Code (HTTP 200).'],
  ])('%s', async (_name, response, message) => {
    const { client, sent } = clientAnswering(() => response);
    await expect(collect(client)).rejects.toThrow(message);
    expect(sent).toHaveLength(1);
  });

  it('reports a network failure, but passes an abort on unchanged', async () => {
    const abort = new DOMException('parado', 'AbortError');
    const controller = new AbortController();
    const failing = (error: unknown) =>
      new ModelClient({ baseUrl: 'x', token: 't', brand: 'b', request: async () => Promise.reject(error) });
    await expect(collect(failing(new TypeError('Load failed')))).rejects.toThrow('Falha de rede a contactar a API Vebo: Load failed');
    controller.abort();
    await expect(collect(failing(abort), { signal: controller.signal })).rejects.toBe(abort);
  });

  it.each([
    ['0.1', 250],
    ['120', 30_000],
    ['abc', 5000],
    [null, 5000],
    ['', 5000],
    [new Date(1_000_000 + 2000).toUTCString(), 2000],
  ])('retry-after %s waits %i ms', (header, ms) => {
    expect(retryDelayMs(header, 1_000_000)).toBe(ms);
  });

  const refusal = () => jsonResponse({ error: { message: 'Demasiados pedidos', code: 'plan_concurrency' } }, { status: 429, headers: { 'retry-after': '1' } });

  it('asks again six times on the concurrency refusal, then throws the seventh', async () => {
    vi.useFakeTimers();
    const { client, sent } = clientAnswering(...Array.from({ length: 7 }, () => refusal));
    const outcome = collect(client).catch((error: Error) => error.message);
    await vi.advanceTimersByTimeAsync(6 * 1000);
    expect(await outcome).toBe('Demasiados pedidos');
    expect(sent).toHaveLength(7);
  });

  it('goes on after a refusal once the wait is over', async () => {
    vi.useFakeTimers();
    const { client, sent } = clientAnswering(refusal, () => sseResponse([delta({ content: 'ok' })]));
    const outcome = collect(client);
    await vi.advanceTimersByTimeAsync(999);
    expect(sent).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(await outcome).toEqual([{ type: 'text', text: 'ok' }]);
  });

  it('ends a retry wait on abort with the reason, sending nothing more', async () => {
    const { client, sent } = clientAnswering(refusal, refusal);
    const controller = new AbortController();
    const outcome = collect(client, { signal: controller.signal }).catch((error: unknown) => error);
    await vi.waitFor(() => expect(sent).toHaveLength(1));
    controller.abort('parei');
    expect(await outcome).toBe('parei');
    expect(sent).toHaveLength(1);
  });
});
