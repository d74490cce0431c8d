// Reads an event stream off the page's thread: the engine's cost for each piece of a streamed
// reply falls on the thread that reads it, and a stream of many small events kept the page busy
// for seconds. The page gets the events' JSON values in batches.
import { readChatEventsFrom } from './sse';
import { batchesAhead, type SseWorkerOutput, type SseWorkerRequest, type SseWorkerToWorker } from './sse-worker-protocol';

// The text of a failed reply, for the page's error; the rest is not read.
const errorTextBytes = 64 * 1024;

const post = (output: SseWorkerOutput) => self.postMessage(output);

let untaken = 0;
let wake: (() => void) | null = null;

async function errorText(body: ReadableStream<Uint8Array> | null): Promise<string> {
  if (!body) return '';
  const reader = body.getReader();
  const decoder = new TextDecoder();
  let text = '';
  for (let read = 0; read < errorTextBytes; ) {
    const { done, value } = await reader.read();
    if (done) break;
    read += value.byteLength;
    text += decoder.decode(value, { stream: true });
  }
  reader.cancel().catch(() => {});
  return text.slice(0, errorTextBytes);
}

async function run({ url, headers, cache }: SseWorkerRequest): Promise<void> {
  const response = await fetch(url, { headers, cache });
  const head = { status: response.status, statusText: response.statusText, headers: [...response.headers] };
  if (!response.ok || !response.body) {
    post({ head: { ...head, errorText: await errorText(response.body) } });
    return;
  }
  post({ head });
  for await (const batch of readChatEventsFrom(response.body.getReader())) {
    post({ batch });
    if (++untaken >= batchesAhead) await new Promise<void>((done) => (wake = done));
  }
  post({ end: true });
}

self.onmessage = (event: MessageEvent<SseWorkerToWorker>) => {
  if (event.data === 'taken') {
    untaken = Math.max(0, untaken - 1);
    wake?.();
    wake = null;
    return;
  }
  run(event.data).catch((error: unknown) => post({ failure: error instanceof Error ? error.message : String(error) }));
};
