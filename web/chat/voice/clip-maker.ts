// Making a dictation clip off the page's thread: a minute of capture takes longer than a frame to
// resample and encode. One worker serves the page for its whole life, started with the first
// recording; clips are made in the order they were asked for. Until the worker says it runs (or
// where the engine has none, or it could not start), a clip is made in place, since the chunks
// handed to a worker that never runs would be lost.
import ClipWorker from './clip-worker?worker&inline';
import { makeClip, type ClipRequest } from './wav';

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
  return (chunks, rate) => {
    if (!running || broken) return clipInPlace(chunks, rate);
    return new Promise((done, fail) => {
      waiting.push({ done, fail });
      const request: ClipRequest = { chunks, rate };
      worker.postMessage(request, [...new Set(chunks.map((chunk) => chunk.buffer))]);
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
