import { describe, expect, it, vi } from 'vitest';
import { workerClipMaker } from './clip-maker';
import { makeClip, type ClipRequest } from './wav';

// A worker in memory: it records what it is sent, and a test answers or fails in its place.
function fakeWorker() {
  const sent: { message: ClipRequest; transfer: Transferable[] }[] = [];
  const worker = {
    onmessage: null as ((event: MessageEvent) => void) | null,
    onerror: null as ((event: ErrorEvent) => void) | null,
    postMessage(message: ClipRequest, transfer: Transferable[] = []) {
      sent.push({ message, transfer });
    },
  };
  return {
    worker: worker as unknown as Worker,
    sent,
    answer: (data: unknown) => worker.onmessage?.({ data } as MessageEvent),
    fail: () => worker.onerror?.({ message: 'falhou', preventDefault() {} } as ErrorEvent),
  };
}

const chunks = () => [new Float32Array(3000).fill(0.5), new Float32Array(3000).fill(-0.5)];
const inPlace = async () => new Uint8Array(await makeClip(chunks(), 48000).arrayBuffer());
const bytesOf = async (clip: Promise<Blob>) => new Uint8Array(await (await clip).arrayBuffer());

describe('workerClipMaker', () => {
  it('makes clips in place until the worker says it runs, then hands their buffers over a batch at a time and answers in order', async () => {
    const { worker, sent, answer } = fakeWorker();
    const make = workerClipMaker(worker);
    expect(await bytesOf(make(chunks(), 48000))).toEqual(await inPlace());
    expect(sent).toHaveLength(0);

    answer('ready');
    // A minute's worth of capture blocks goes over in batches, each clip's after the one before.
    const handed = Array.from({ length: 450 }, () => new Float32Array(8));
    const first = make(handed, 48000);
    const second = make(chunks(), 44100);
    await vi.waitFor(() => expect(sent).toHaveLength(6));
    const shape = sent.map(({ message }) => ('rate' in message ? `rate ${message.rate}` : message.chunks.length));
    expect(shape).toEqual([200, 200, 50, 'rate 48000', 2, 'rate 44100']);
    expect(sent.slice(0, 3).flatMap(({ transfer }) => transfer)).toEqual(handed.map((chunk) => chunk.buffer));
    const [a, b] = [new Blob(['a']), new Blob(['b'])];
    answer(a);
    answer(b);
    expect(await first).toBe(a);
    expect(await second).toBe(b);
  });

  it('fails the clips a broken worker holds and makes the next ones in place', async () => {
    const { worker, sent, answer, fail } = fakeWorker();
    const make = workerClipMaker(worker);
    answer('ready');
    const lost = make(chunks(), 48000);
    fail();
    await expect(lost).rejects.toThrow('falhou');
    expect(await bytesOf(make(chunks(), 48000))).toEqual(await inPlace());
    // Nothing is handed to a worker that broke.
    expect(sent).toHaveLength(0);
  });
});
