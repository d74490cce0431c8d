// Reads the live stream through a worker, so the page's thread never holds a frame's text: it
// only passes the reply's chunks on (transferred, not copied) and gets back the live messages,
// with each frame's picture already decoded. Where no worker can run, or the worker fails, the
// stream is read on the page's thread as before.
import { workerInbox } from '../../../app/worker-inbox';
import type { WorkLiveGroup } from '../../client/work-group';
import { readLiveMessages, type LiveMessage } from '../../client/work-stream';
import type { DecoderOutput } from './frame-decoder';

// Set once a worker failed to start or run, so later connections do not try again.
let workerFailed = false;

// The task's live messages, read off the page's thread where the client hands over the stream's bytes.
export async function* openLiveStream(api: Pick<WorkLiveGroup, 'connect' | 'body'>, taskId: string, signal: AbortSignal): AsyncGenerator<LiveMessage> {
  if (api.body) yield* readLiveStream(await api.body(taskId, signal));
  else yield* api.connect(taskId, signal);
}

export function readLiveStream(body: ReadableStream<Uint8Array>): AsyncGenerator<LiveMessage> {
  if (workerFailed || typeof Worker !== 'function') return readLiveMessages(body);
  try {
    return readOffThread(body, new Worker(new URL('./live-stream.worker.ts', import.meta.url), { type: 'module' }));
  } catch {
    workerFailed = true;
    return readLiveMessages(body);
  }
}

async function* readOffThread(body: ReadableStream<Uint8Array>, worker: Worker): AsyncGenerator<LiveMessage> {
  const reader = body.getReader();
  // The first failure, of the worker or of the body, ends the reading once the outputs before it are taken.
  const inbox = workerInbox<DecoderOutput>(worker, (message) => {
    workerFailed = true;
    return new Error(`O leitor da vista ao vivo falhou: ${message}`);
  });
  const pump = async () => {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      const whole = value.byteOffset === 0 && value.byteLength === value.buffer.byteLength;
      worker.postMessage(value, whole ? [value.buffer] : []);
    }
    worker.postMessage(null);
  };
  pump().catch((error: unknown) => inbox.fail(error));

  try {
    for (;;) {
      const output = await inbox.next();
      if ('end' in output) {
        return;
      } else if ('message' in output) {
        yield output.message;
      } else {
        yield { t: 'frame', ...output.frame, picture: output.picture };
      }
    }
  } finally {
    worker.terminate();
    for (const output of inbox.waiting) if ('picture' in output && !(output.picture instanceof Blob)) output.picture.close();
    reader.cancel().catch(() => {});
  }
}
