// An event stream read by a worker (sse.worker.ts) rather than on the page's thread: the engine
// spends a while on every piece of a streamed reply on the thread that reads it, and a stream of
// many small events held the page for seconds. The page gets the events' JSON values in batches.
// Where no worker can run, or the worker fails to start, the stream is read on the page as before.
import { readChatEventsFrom } from './sse';
import type { SseWorkerOutput, SseWorkerToWorker } from './sse-worker-protocol';
import { workerInbox, type WorkerInbox } from './worker-inbox';

// Set once a worker failed to start or run, so later streams do not try again.
let workerFailed = false;

type WorkerLike = Pick<Worker, 'postMessage' | 'terminate' | 'onmessage' | 'onerror'>;

const newWorker = (): WorkerLike => new Worker(new URL('./sse.worker.ts', import.meta.url), { type: 'module' });

class WorkerFailure extends Error {}

export interface OffThreadStream {
  // Stands in for fetch (a GET): the worker makes the request; the reply answered holds the status
  // and headers, and the body's text only when it is not a success.
  fetch: typeof fetch;
  // The events' JSON values of a successful reply, in batches; data that is not JSON is skipped.
  // A reply that did not come through `fetch` (no worker could run) is read on the page.
  batches(response: Response): AsyncGenerator<unknown[]>;
  // Ends the reading (the worker with it) whether or not the batches were taken.
  stop(): void;
}

export function offThreadStream(makeWorker: () => WorkerLike = newWorker): OffThreadStream {
  let worker: WorkerLike | null = null;
  // The reply whose body the worker reads.
  let workerReply: Response | null = null;
  let inbox: WorkerInbox<SseWorkerOutput> | null = null;
  const stop = () => {
    worker?.terminate();
    worker = null;
  };

  const fetchOffThread = async (input: RequestInfo | URL, init: RequestInit = {}): Promise<Response> => {
    const url = String(input);
    const plainGet = (init.method ?? 'GET') === 'GET' && init.body == null;
    if (workerFailed || typeof Worker !== 'function' || !plainGet) return fetch(url, init);
    try {
      worker = makeWorker();
    } catch {
      workerFailed = true;
      return fetch(url, init);
    }
    const replies = workerInbox<SseWorkerOutput>(worker, (message) => {
      workerFailed = true;
      return new WorkerFailure(`O leitor de eventos falhou: ${message}`);
    });
    inbox = replies;
    const { signal } = init;
    signal?.addEventListener(
      'abort',
      () => {
        stop();
        replies.fail(signal.reason);
      },
      { once: true },
    );
    signal?.throwIfAborted();
    const request: SseWorkerToWorker = { url, headers: [...new Headers(init.headers)], cache: init.cache };
    worker.postMessage(request);
    let first: SseWorkerOutput;
    try {
      first = await replies.next();
    } catch (error) {
      if (!(error instanceof WorkerFailure)) throw error;
      stop();
      return fetch(url, init);
    }
    if ('failure' in first) {
      stop();
      throw new TypeError(first.failure);
    }
    if (!('head' in first)) throw new TypeError('O leitor de eventos respondeu fora de ordem.');
    const { status, statusText, headers, errorText } = first.head;
    if (errorText !== undefined) stop();
    workerReply = new Response(errorText ?? null, { status, statusText, headers });
    return workerReply;
  };

  async function* batches(response: Response): AsyncGenerator<unknown[]> {
    try {
      if (response !== workerReply || !inbox) {
        if (response.body) yield* readChatEventsFrom(response.body.getReader());
        return;
      }
      for (;;) {
        const output = await inbox.next();
        if ('batch' in output) {
          worker?.postMessage('taken' satisfies SseWorkerToWorker);
          yield output.batch;
        } else if ('end' in output) {
          return;
        } else if ('failure' in output) {
          throw new TypeError(output.failure);
        }
      }
    } finally {
      stop();
    }
  }

  return { fetch: fetchOffThread, batches, stop };
}
