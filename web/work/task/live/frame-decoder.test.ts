import { afterEach, describe, expect, it, vi } from 'vitest';
import { LiveStreamDecoder, RefusedFrame, type DecodedPicture, type DecoderOutput } from './frame-decoder';
import { openLiveStream } from './off-thread-reader';

const bytes = (text: string) => new TextEncoder().encode(text);
const event = (message: Record<string, unknown>) => `data: ${JSON.stringify(message)}\n\n`;
const frameEvent = (text: string) => event({ t: 'frame', jpeg: btoa(text), w: 4, h: 2, tapado: true });

// A decoder whose pictures are Blobs of the JPEG's bytes, each decode held until `finish` is called.
function decoderOf() {
  const out: DecoderOutput[] = [];
  const held: (() => void)[] = [];
  const decode = (jpeg: Uint8Array<ArrayBuffer>) =>
    new Promise<DecodedPicture>((done) => held.push(() => done(new Blob([jpeg]))));
  const decoder = new LiveStreamDecoder((output) => out.push(output), decode);
  const tick = () => new Promise((done) => setTimeout(done, 0));
  // Lets every decode begun, and any begun after it, finish.
  const finish = async () => {
    for (await tick(); held.length > 0; await tick()) held.shift()!();
  };
  const texts = async () =>
    Promise.all(out.map(async (o) => ('picture' in o ? `frame ${await (o.picture as Blob).text()} ${o.frame.w}×${o.frame.h}` : 'message' in o ? `${o.message.t}` : 'end')));
  return { decoder, out, tick, finish, texts };
}

describe('LiveStreamDecoder', () => {
  it('reads messages cut anywhere, frames decoded in order, and ends after the last decode', async () => {
    const { decoder, finish, texts } = decoderOf();
    const stream = bytes(event({ t: 'estado', estado: {} }) + frameEvent('AB') + 'data: not json\n\n' + event({ t: 'aviso', mensagem: 'Olá' }));
    for (const cut of [[0, 5], [5, 60], [60, 61], [61, stream.length]]) decoder.push(stream.subarray(cut[0], cut[1]));
    const ended = decoder.end();
    await finish();
    await ended;
    expect(await texts()).toEqual(['estado', 'aviso', 'frame AB 4×2', 'end']);
  });

  it('decodes only the newest of the frames that came while one was decoding, and skips frames it cannot read', async () => {
    const { decoder, tick, finish, texts } = decoderOf();
    decoder.push(bytes(frameEvent('1')));
    await tick();
    decoder.push(bytes(frameEvent('2')));
    decoder.push(bytes(frameEvent('3')));
    await finish();
    decoder.push(bytes(event({ t: 'frame', jpeg: '%%% not base64' }) + event({ t: 'frame', jpeg: '' })));
    await finish();
    decoder.push(bytes(frameEvent('4')));
    await finish();
    expect(await texts()).toEqual(['frame 1 4×2', 'frame 3 4×2', 'frame 4 4×2']);
  });
});

describe('openLiveStream', () => {
  afterEach(() => vi.unstubAllGlobals());

  const streamOf = (text: string) =>
    new ReadableStream<Uint8Array>({
      start(controller) {
        controller.enqueue(bytes(text));
        controller.close();
      },
    });
  const all = async (api: Parameters<typeof openLiveStream>[0]) => {
    const out: unknown[] = [];
    for await (const message of openLiveStream(api, 't1', new AbortController().signal)) out.push(message);
    return out;
  };
  const connect = async function* () {
    yield { t: 'fim' };
  };

  it('reads the body on the page where no worker runs, and uses the parsed stream without a body', async () => {
    vi.stubGlobal('Worker', undefined);
    const frame = { t: 'frame', jpeg: 'QUI=', w: 1 };
    expect(await all({ connect, body: async () => streamOf(event(frame) + event({ t: 'fim' })) })).toEqual([frame, { t: 'fim' }]);
    expect(await all({ connect })).toEqual([{ t: 'fim' }]);
  });

  it('ends with the failure of a worker that breaks, and reads later streams on the page', async () => {
    const started = vi.fn();
    vi.stubGlobal(
      'Worker',
      class {
        onerror: ((event: { message: string; preventDefault(): void }) => void) | null = null;
        constructor() {
          started();
          setTimeout(() => this.onerror?.({ message: 'no module workers', preventDefault: () => {} }), 0);
        }
        postMessage() {}
        terminate() {}
      },
    );
    const body = async () => streamOf(event({ t: 'aviso', mensagem: 'a' }));
    await expect(all({ connect, body })).rejects.toThrow('no module workers');
    expect(await all({ connect, body })).toEqual([{ t: 'aviso', mensagem: 'a' }]);
    expect(started).toHaveBeenCalledTimes(1);
  });

  it('hands the page a notice in place of a frame the bounds refuse', async () => {
    const out: DecoderOutput[] = [];
    const decoder = new LiveStreamDecoder((output) => out.push(output), async () => Promise.reject(new RefusedFrame('Grande demais.')));
    decoder.push(bytes(frameEvent('AB')));
    await decoder.end();
    expect(out).toEqual([{ message: { t: 'aviso', mensagem: 'Grande demais.' } }, { end: true }]);
  });
});
