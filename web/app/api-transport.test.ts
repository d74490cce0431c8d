import { describe, expect, it, vi } from 'vitest';
import { FakeService, FakeTransport, jsonResponse, sseResponse, streamOf } from '../test/fake-service';
import type { ApiTransport } from './api-transport';
import { keptUnasked, refusedItemsText } from './list-trim';
import { ErroDoServidor } from './server-error';
import { currentNotices } from './ui/toast';

const odd = 'a/b?c#d';
const oddPath = 'a%2Fb%3Fc%23d';

function setup(reply: () => Response = () => jsonResponse({})) {
  const service = new FakeService().on('GET', /./, reply).on('POST', /./, reply).on('PATCH', /./, reply).on('DELETE', /./, reply);
  return { service, transport: new FakeTransport(service) };
}

describe('ApiTransport request shapes', () => {
  const json = { 'content-type': 'application/json' };
  const cases: [string, (t: ApiTransport) => Promise<unknown>, string, string, unknown, Record<string, string>?][] = [
    ['send', (t) => t.send({ content: [{ type: 'text', text: 'Olá' }], interfaceInteligente: 3 }), 'POST', '/api/chat', { content: [{ type: 'text', text: 'Olá' }], interfaceInteligente: 3 }, json],
    ['stop', (t) => t.stop('m1'), 'POST', '/api/chat/stop', { messageId: 'm1' }, json],
    ['file', (t) => t.file(odd), 'GET', `/api/files/${oddPath}`, undefined],
    ['models', (t) => t.models(), 'GET', '/api/models', undefined],
    ['warmup', (t) => t.warmup({ gatilho: 'abrir' }), 'POST', '/api/chat/warmup', { origem: 'web', gatilho: 'abrir' }, json],
    ['recomendacoes', (t) => t.recomendacoes(['q']), 'POST', '/api/interface/recomendacoes', { consultas: ['q'] }, json],
    ['feedback', (t) => t.feedback({ messageId: 'm', rating: 'up' }), 'POST', '/api/feedback', { messageId: 'm', rating: 'up' }, json],
    ['voice.synthesize', (t) => t.voice.synthesize('olá'), 'POST', '/api/voice/tts', { text: 'olá' }, json],
    ['voice.voices', (t) => t.voice.voices(), 'GET', '/api/voice/tts', undefined],
    ['conversations.list', (t) => t.conversations.list(), 'GET', '/api/conversations', undefined],
    ['conversations.list archived', (t) => t.conversations.list({ archived: true }), 'GET', '/api/conversations?archived=true', undefined],
    ['conversations.listPage', (t) => t.conversations.listPage(), 'GET', '/api/conversations?limit=60', undefined],
    ['conversations.listPage cursor', (t) => t.conversations.listPage({ limit: 5, cursor: 'x&y' }), 'GET', '/api/conversations?limit=5&cursor=x%26y', undefined],
    ['conversations.get', (t) => t.conversations.get(odd), 'GET', `/api/conversations/${oddPath}`, undefined],
    ['conversations.update', (t) => t.conversations.update(odd, { pinned: true }), 'PATCH', `/api/conversations/${oddPath}`, { pinned: true }, json],
    ['conversations.remove', (t) => t.conversations.remove(odd), 'DELETE', `/api/conversations/${oddPath}`, undefined],
    ['conversations.switchBranch', (t) => t.conversations.switchBranch(odd, 'm2'), 'POST', `/api/conversations/${oddPath}/leaf`, { messageId: 'm2' }, json],
    ['conversations.getShare', (t) => t.conversations.getShare(odd), 'GET', `/api/conversations/${oddPath}/share`, undefined],
    ['conversations.createShare', (t) => t.conversations.createShare(odd), 'POST', `/api/conversations/${oddPath}/share`, undefined],
    ['conversations.revokeShare', (t) => t.conversations.revokeShare(odd), 'DELETE', `/api/conversations/${oddPath}/share`, undefined],
    ['conversations.searchAll', (t) => t.conversations.searchAll('pão & vinho'), 'GET', '/api/search?q=p%C3%A3o%20%26%20vinho', undefined],
    ['conversations.listGroups', (t) => t.conversations.listGroups(), 'GET', '/api/groups', undefined],
    ['conversations.createGroup', (t) => t.conversations.createGroup('Casa'), 'POST', '/api/groups', { name: 'Casa' }, json],
    ['conversations.updateGroup', (t) => t.conversations.updateGroup(odd, { memory: 'm' }), 'PATCH', `/api/groups/${oddPath}`, { memory: 'm' }, json],
    ['conversations.removeGroup', (t) => t.conversations.removeGroup(odd), 'DELETE', `/api/groups/${oddPath}`, undefined],
    ['artifacts.list', (t) => t.artifacts.list(), 'GET', '/api/artifacts', undefined],
    ['artifacts.create', (t) => t.artifacts.create({ title: 'x' }), 'POST', '/api/artifacts', { title: 'x' }, json],
    ['artifacts.update', (t) => t.artifacts.update(odd, { title: 'y' }), 'PATCH', `/api/artifacts/${oddPath}`, { title: 'y' }, json],
    ['artifacts.remove', (t) => t.artifacts.remove(odd), 'DELETE', `/api/artifacts/${oddPath}`, undefined],
  ];

  it.each(cases)('%s', async (_name, call, method, path, body, headers) => {
    const { service, transport } = setup(() =>
      jsonResponse({ models: [], voices: [], conversations: [], groups: [], artifacts: [] }),
    );
    await call(transport);
    const request = service.last();
    expect(request.method).toBe(method);
    expect(request.path + (request.query.size ? `?${request.query}`.replace(/\+/g, '%20') : '')).toBe(path);
    expect(request.body).toEqual(body);
    if (headers) expect(request.headers).toMatchObject(headers);
  });

  it('sends uploads as multipart form data', async () => {
    const { service, transport } = setup(() => jsonResponse({ attachment: { id: 'f1' } }));
    const file = new File(['x'], 'nota.txt', { type: 'text/plain' });
    expect(await transport.upload(file, 'c1')).toEqual({ id: 'f1' });
    const form = service.last().body as FormData;
    expect(service.last().path).toBe('/api/files/upload');
    expect((form.get('file') as File).name).toBe('nota.txt');
    expect(form.get('conversationId')).toBe('c1');
    expect(service.last().headers['content-type']).toBeUndefined();

    await transport.voice.transcribe(new Blob(['wav']), { language: 'pt-PT' });
    const audio = service.last().body as FormData;
    expect((audio.get('audio') as File).name).toBe('clip.wav');
    expect(audio.get('language')).toBe('pt-PT');
  });
});

describe('ApiTransport replies', () => {
  it('turns a failed status into ErroDoServidor with the service message, code and wait', async () => {
    const { transport } = setup(() =>
      jsonResponse({ error: 'Limite atingido.', code: 'plan_concurrency' }, { status: 429, headers: { 'retry-after': '7' } }),
    );
    const error = await transport.models().catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ErroDoServidor);
    expect(error).toMatchObject({ message: 'Limite atingido.', status: 429, code: 'plan_concurrency', retryAfter: 7 });
  });

  it('fails remove and resume with plain errors naming the status', async () => {
    const { transport } = setup(() => jsonResponse({ error: 'não' }, { status: 500 }));
    const removed = await transport.conversations.remove('c').catch((e: unknown) => e);
    expect(removed).not.toBeInstanceOf(ErroDoServidor);
    expect((removed as Error).message).toBe('HTTP 500');
    await expect(transport.resume('m', 3).next()).rejects.toThrow(/^resume HTTP 500$/);
  });

  it('send answers the reply ids and its events; a missing header gives an empty id', async () => {
    const { transport } = setup(() =>
      sseResponse([{ type: 'delta', text: 'Olá' }, '[DONE]', { type: 'done' }], { headers: { 'x-conversation-id': 'c9' } }),
    );
    const reply = await transport.send({ content: [] });
    expect(reply.conversationId).toBe('c9');
    expect(reply.messageId).toBe('');
    const events: unknown[] = [];
    for await (const batch of reply.events) events.push(...batch);
    expect(events).toEqual([{ type: 'delta', text: 'Olá' }, { type: 'done' }]);
  });

  it('send fails with ErroDoServidor before any event when the service refuses', async () => {
    const { transport } = setup(() => jsonResponse({ code: 'rate_limited' }, { status: 429 }));
    await expect(transport.send({ content: [] })).rejects.toMatchObject({ name: 'ErroDoServidor', code: 'rate_limited' });
  });

  it('disconnect ends a read that is waiting for the network', async () => {
    let cancelled = false;
    const body = new ReadableStream<Uint8Array>({
      start(controller) {
        controller.enqueue(new TextEncoder().encode('data: {"type":"delta","text":"a"}\n\n'));
      },
      cancel() {
        cancelled = true;
      },
    });
    const { transport } = setup(() => new Response(body, { headers: { 'x-message-id': 'm1' } }));
    const reply = await transport.send({ content: [] });
    const events: unknown[] = [];
    const reading = (async () => {
      for await (const batch of reply.events) events.push(...batch);
    })();
    await vi.waitFor(() => expect(events).toHaveLength(1));
    reply.disconnect();
    await reading;
    expect(cancelled).toBe(true);
  });

  it('resume asks from the cursor and reads the replayed events', async () => {
    const { service, transport } = setup(() => new Response(streamOf(['data: {"type":"delta","text":"!"}\n\n'])));
    const events: unknown[] = [];
    for await (const batch of transport.resume('m/1', 3)) events.push(...batch);
    expect(service.last().path).toBe('/api/chat/m%2F1/stream');
    expect(service.last().query.get('cursor')).toBe('3');
    expect(events).toEqual([{ type: 'delta', text: '!' }]);
  });

  it('file gives up after 30 s, or earlier with the caller signal reason', async () => {
    vi.useFakeTimers();
    const hang = (request: { signal?: AbortSignal }) =>
      new Promise<Response>((_, reject) => request.signal?.addEventListener('abort', () => reject(request.signal?.reason)));
    const { transport } = setup();
    transport.service.on('GET', /\/api\/files\//, hang);
    const timedOut = transport.file('f').catch((e: unknown) => e);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(await timedOut).toMatchObject({ name: 'TimeoutError' });

    const caller = new AbortController();
    const cancelled = transport.file('f', caller.signal).catch((e: unknown) => e);
    const reason = new Error('fechado');
    caller.abort(reason);
    expect(await cancelled).toBe(reason);
  });

  it('recomendacoes points images at the service and tolerates a missing list', async () => {
    class Prefixed extends FakeTransport {
      enderecoNoServidor(path: string) {
        return `https://svc.example${path}`;
      }
    }
    const service = new FakeService().on('POST', '/api/interface/recomendacoes', () =>
      jsonResponse({ itens: [{ titulo: 'a', imagem: '/img/1.png' }, { titulo: 'b' }] }),
    );
    expect(await new Prefixed(service).recomendacoes(['q'])).toEqual([
      { titulo: 'a', imagem: 'https://svc.example/img/1.png' },
      { titulo: 'b' },
    ]);
    service.on('POST', '/api/interface/recomendacoes', () => jsonResponse({}));
    expect(await new Prefixed(service).recomendacoes(['q'])).toEqual([]);
  });

  it('synthesize reads the audio headers, with wav and 24000 when absent', async () => {
    const { service, transport } = setup(() => new Response(new Uint8Array([1, 2, 3])));
    const plain = await transport.voice.synthesize('olá');
    expect(plain.format).toBe('wav');
    expect(plain.sampleRate).toBe(24000);
    expect(new Uint8Array(plain.audio)).toEqual(new Uint8Array([1, 2, 3]));
    service.on('POST', '/api/voice/tts', () =>
      new Response(new Uint8Array([9]), { headers: { 'x-audio-format': 'pcm16', 'x-sample-rate': '16000' } }),
    );
    expect(await transport.voice.synthesize('olá')).toMatchObject({ format: 'pcm16', sampleRate: 16000 });
  });

  it('warmup ignores the status and leaves the body unread', async () => {
    let cancelled = false;
    const body = new ReadableStream({ cancel: () => void (cancelled = true) });
    const { transport } = setup(() => new Response(body, { status: 503 }));
    await expect(transport.warmup({ gatilho: 'modelo' })).resolves.toBeUndefined();
    expect(cancelled).toBe(true);
  });
});

describe('conversation lists after changes', () => {
  function deferred() {
    let answer!: (response: Response) => void;
    return { promise: new Promise<Response>((done) => (answer = done)), answer };
  }

  it.each([
    ['a delete', (t: ApiTransport) => t.conversations.remove('c1'), 'DELETE', '/api/conversations/c1'],
    ['a change', (t: ApiTransport) => t.conversations.update('c1', { archived: true }), 'PATCH', '/api/conversations/c1'],
    ['a group delete', (t: ApiTransport) => t.conversations.removeGroup('g1'), 'DELETE', '/api/groups/g1'],
  ])('are asked for only once %s is answered, even when it fails', async (_name, change, method, path) => {
    const slow = deferred();
    const service = new FakeService()
      .on(method, path, () => slow.promise)
      .on('GET', '/api/conversations', () => jsonResponse({ conversations: [], nextCursor: null }));
    const transport = new FakeTransport(service);
    const changed = change(transport).catch(() => 'recusada');
    const listed = Promise.all([transport.conversations.list(), transport.conversations.listPage()]);
    await vi.waitFor(() => expect(service.requests.map((r) => r.method)).toEqual([method]));
    await new Promise((done) => setTimeout(done, 20));
    expect(service.requests).toHaveLength(1);
    slow.answer(jsonResponse({ error: 'Recusado.' }, { status: 500 }));
    expect(await changed).toBe('recusada');
    await listed;
    expect(service.requests.map((r) => r.method)).toEqual([method, 'GET', 'GET']);
  });
});

describe('a list answer that ignores its limit', () => {
  it.each([
    ['a page', (t: ApiTransport) => t.conversations.listPage({ limit: 60 }).then((page) => page.items), 60],
    ['the whole list', (t: ApiTransport) => t.conversations.list(), keptUnasked],
  ])('keeps only what %s asked for, and says the rest was left out', async (_name, read, kept) => {
    const sent = Array.from({ length: keptUnasked + 5 }, (_, i) => ({ id: `c${i}`, title: 't', pinned: false, groupId: null, lastMessageAt: null }));
    const { transport } = setup(() => jsonResponse({ conversations: sent, nextCursor: null }));
    const items = await read(transport);
    expect(items.map((c) => c.id)).toEqual(sent.slice(0, kept).map((c) => c.id));
    expect(currentNotices().map((n) => n.message)).toContain(refusedItemsText);
  });
});
