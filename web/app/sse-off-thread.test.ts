import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { sseResponse } from '../test/fake-service';
import type { SseWorkerOutput } from './sse-worker-protocol';

// A worker the test speaks for: it records what the page posts and answers what the test says.
class FakeWorker {
  posted: unknown[] = [];
  terminated = false;
  onmessage: ((event: MessageEvent) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  postMessage(message: unknown) {
    this.posted.push(message);
  }
  terminate() {
    this.terminated = true;
  }
  send(...outputs: SseWorkerOutput[]) {
    for (const data of outputs) this.onmessage?.({ data } as MessageEvent);
  }
  fail(message: string) {
    this.onerror?.({ message, preventDefault() {} } as ErrorEvent);
  }
}

const settle = () => new Promise((done) => setTimeout(done, 0));
const head = (status: number, errorText?: string): SseWorkerOutput => ({ head: { status, statusText: '', headers: [['content-type', 'text/event-stream']], errorText } });

async function all<T>(items: AsyncIterable<T>): Promise<T[]> {
  const out: T[] = [];
  for await (const item of items) out.push(item);
  return out;
}

// Each test gets the module afresh: a failed worker is remembered for the page's life.
async function freshStream() {
  vi.resetModules();
  const worker = new FakeWorker();
  const { offThreadStream } = await import('./sse-off-thread');
  return { worker, stream: offThreadStream(() => worker as unknown as Worker) };
}

describe('an event stream read by a worker', () => {
  beforeEach(() => vi.stubGlobal('Worker', FakeWorker));
  afterEach(() => vi.unstubAllGlobals());

  it('asks the worker for the request, hands its batches on with an acknowledgement each, and ends it', async () => {
    const { worker, stream } = await freshStream();
    const reply = stream.fetch('http://servico/api/x', { headers: { authorization: 'Bearer t' }, cache: 'no-store' });
    await settle();
    expect(worker.posted).toEqual([{ url: 'http://servico/api/x', headers: [['authorization', 'Bearer t']], cache: 'no-store' }]);
    worker.send(head(200), { batch: [1, 2] }, { batch: [3] }, { end: true });
    const response = await reply;
    expect(response.status).toBe(200);
    expect(await all(stream.batches(response))).toEqual([[1, 2], [3]]);
    expect(worker.posted.slice(1)).toEqual(['taken', 'taken']);
    expect(worker.terminated).toBe(true);
  });

  it('answers a failed reply with its status and text, and a broken stream with its failure', async () => {
    const failed = await freshStream();
    const reply = failed.stream.fetch('http://servico/api/x');
    await settle();
    failed.worker.send(head(404, '{"error":"Sessão não encontrada."}'));
    const response = await reply;
    expect([response.status, await response.text(), failed.worker.terminated]).toEqual([404, '{"error":"Sessão não encontrada."}', true]);

    const broken = await freshStream();
    const brokenReply = broken.stream.fetch('http://servico/api/x');
    await settle();
    broken.worker.send(head(200), { batch: [1] }, { failure: 'network error' });
    const seen: unknown[] = [];
    await expect(
      (async () => {
        for await (const batch of broken.stream.batches(await brokenReply)) seen.push(batch);
      })(),
    ).rejects.toThrow('network error');
    expect([seen, broken.worker.terminated]).toEqual([[[1]], true]);
  });

  it('ends the worker and the reading when the request is aborted', async () => {
    const { worker, stream } = await freshStream();
    const abort = new AbortController();
    const reply = stream.fetch('http://servico/api/x', { signal: abort.signal });
    await settle();
    worker.send(head(200));
    const batches = stream.batches(await reply);
    const pending = batches.next();
    abort.abort();
    await expect(pending).rejects.toThrow();
    expect(worker.terminated).toBe(true);
  });

  it('reads the stream on the page when the worker fails to start', async () => {
    const { worker, stream } = await freshStream();
    vi.stubGlobal('fetch', vi.fn(async () => sseResponse([{ a: 1 }, 'not json', { b: 2 }])));
    const reply = stream.fetch('http://servico/api/x');
    await settle();
    worker.fail('blocked');
    const response = await reply;
    expect((await all(stream.batches(response))).flat()).toEqual([{ a: 1 }, { b: 2 }]);
    expect(worker.terminated).toBe(true);
  });
});

describe('the worker that reads an event stream', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('reads no further while the page has several batches untaken', async () => {
    const posted: SseWorkerOutput[] = [];
    const scope = { onmessage: null as ((event: MessageEvent) => void) | null, postMessage: (output: SseWorkerOutput) => posted.push(output) };
    vi.stubGlobal('self', scope);
    vi.stubGlobal('fetch', async () => sseResponse(Array.from({ length: 20 }, (_, i) => ({ n: i }))));
    vi.resetModules();
    await import('./sse.worker');
    const { batchesAhead } = await import('./sse-worker-protocol');
    scope.onmessage!({ data: { url: 'http://servico/api/x', headers: [] } } as unknown as MessageEvent);
    await vi.waitFor(() => expect(posted.length).toBe(1 + batchesAhead));
    await settle();
    expect(posted.length).toBe(1 + batchesAhead);
    for (let taken = 0; !posted.some((output) => 'end' in output); taken++) {
      scope.onmessage!({ data: 'taken' } as MessageEvent);
      await settle();
      expect(taken).toBeLessThan(50);
    }
    expect(posted.flatMap((output) => ('batch' in output ? output.batch : []))).toEqual(Array.from({ length: 20 }, (_, i) => ({ n: i })));
  });
});
