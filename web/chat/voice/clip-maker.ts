// Making a dictation clip off the page's thread: a minute of capture takes longer than a frame to
// resample and encode. One worker serves the page for its whole life, started with the first
// recording; clips are made in the order they were asked for. Until the worker says it runs (or
// where the engine has none, or it could not start), a clip is made in place, since the chunks
// handed to a worker that never runs would be lost.
import { nextTask } from '../../app/next-task';
import ClipWorker from './clip-worker?worker&inline';
import { makeClip, type ClipRequest } from './wav';

const batchLength = 200;

// The chunks' buffers may move to another thread: the caller must not read them again.
export type ClipMaker = (chunks: Float32Array[], rate: number) => Promise<Blob>;

export const clipInPlace: ClipMaker = async (chunks, rate) => makeClip(chunks, rate);

export function workerClipMaker(worker: Worker): ClipMaker {
  let running = false;
  let broken = false;
  const waiting: { done(clip: Blob): void; fail(failure: Error): void }[] = [];
  worker.onmessage = (event: MessageEvent<Blob | 'ready'>) => {
    if (event.data === 'ready') running = true;
    else waiting.shift()?.done(event.data);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    broken = true;
    for (const { fail } of waiting.splice(0)) fail(new Error(event.message));
  };
  const send = (request: ClipRequest, transfer: Transferable[] = []) => worker.postMessage(request, transfer);
  // Clips are handed over one after another, so the worker's answers keep their order.
  let handing: Promise<void> = Promise.resolve();
  return (chunks, rate) => {
    if (!running || broken) return clipInPlace(chunks, rate);
    return new Promise((done, fail) => {
      waiting.push({ done, fail });
      handing = handing.then(async () => {
        // A minute holds some 1,400 capture blocks, and handing them over in one message holds
        // the page for longer than a frame: they go a batch per task.
        for (let at = 0; at < chunks.length; at += batchLength) {
          if (at > 0) await nextTask();
          if (broken) return;
          const batch = chunks.slice(at, at + batchLength);
          send({ chunks: batch }, [...new Set(batch.map((chunk) => chunk.buffer))]);
        }
        if (!broken) send({ rate });
      });
    });
  };
}

let shared: ClipMaker | null = null;

export function pageClipMaker(): ClipMaker {
  if (!shared) {
    try {
      shared = typeof Worker === 'function' ? workerClipMaker(new ClipWorker()) : clipInPlace;
    } catch {
      shared = clipInPlace;
    }
  }
  return shared;
}
