import { describe, expect, it, vi } from 'vitest';
import type { SynthesizedSpeech } from '../../app/api-types';
import { ErroDoServidor } from '../../app/server-error';
import type { AudioQueueCallbacks, SpeechQueue } from './audio-queue';
import { ReadAloudController, falhaGenerica, textoVazio, vozIndisponivel, type Synthesizer } from './read-aloud-controller';

// A queue whose pieces start when the test says so.
class FakeQueue implements SpeechQueue {
  enqueued: string[] = [];
  started = 0;
  finished = false;
  closed = false;
  constructor(readonly callbacks: AudioQueueCallbacks) {}
  async enqueue(_audio: ArrayBuffer, text: string) {
    this.enqueued.push(text);
  }
  finish() {
    this.finished = true;
  }
  pending() {
    return this.enqueued.length - this.started;
  }
  close() {
    this.closed = true;
  }
  startNext() {
    this.started++;
    if (this.started === 1) this.callbacks.onFirstAudio();
    this.callbacks.onSentenceStart(this.enqueued[this.started - 1]);
  }
}

const speech: SynthesizedSpeech = { audio: new ArrayBuffer(4), format: 'wav', sampleRate: 24000 };
const settle = () => new Promise((done) => setTimeout(done, 0));
const threeSentences = 'Primeira frase com palavras bastantes. Segunda frase também comprida. Terceira e última frase.';

function setUp(synthesize: Synthesizer['synthesize'] = async () => speech) {
  let clock = 0;
  const queues: FakeQueue[] = [];
  const waits: number[] = [];
  const controller = new ReadAloudController({
    makeQueue: (callbacks) => {
      const queue = new FakeQueue(callbacks);
      queues.push(queue);
      return queue;
    },
    sleep: async (ms) => {
      waits.push(ms);
      clock += ms;
    },
    now: () => clock,
  });
  const voice = { synthesize: vi.fn(synthesize) };
  const phases: string[] = [];
  controller.subscrever(() => {
    const { fase } = controller.ler();
    if (phases.at(-1) !== fase) phases.push(fase);
  });
  return { controller, voice, queues, waits, phases };
}

describe('ReadAloudController', () => {
  it('ends with the failure shown when the sound output never starts', async () => {
    const { controller, voice, queues } = setUp();
    controller.tocar('m1', threeSentences, voice);
    await settle();
    queues[0].startNext();
    queues[0].callbacks.onSilent();
    expect(controller.ler()).toEqual({ id: null, fase: 'parado', erro: { id: 'm1', mensagem: falhaGenerica } });
    expect(queues[0].closed).toBe(true);
  });

  it('keeps synthesis one piece ahead of the voice, in order, and stops when the audio drains', async () => {
    const { controller, voice, queues, phases } = setUp();
    controller.tocar('m1', threeSentences, voice);
    expect(controller.ler()).toEqual({ id: 'm1', fase: 'a-carregar', erro: null });
    await settle();
    const queue = queues[0];
    expect(queue.enqueued).toEqual(['Primeira frase com palavras bastantes.']);
    queue.startNext();
    await settle();
    expect(controller.ler().fase).toBe('a-tocar');
    expect(queue.enqueued).toHaveLength(2);
    await settle();
    expect(queue.enqueued).toHaveLength(2);
    queue.startNext();
    await settle();
    expect(queue.enqueued).toEqual(['Primeira frase com palavras bastantes.', 'Segunda frase também comprida.', 'Terceira e última frase.']);
    expect(queue.finished).toBe(true);
    expect(voice.synthesize.mock.calls.map(([text]) => text)).toEqual(queue.enqueued);
    queue.callbacks.onDrained();
    expect(controller.ler()).toEqual({ id: null, fase: 'parado', erro: null });
    expect(queue.closed).toBe(true);
    expect(phases).toEqual(['a-carregar', 'a-tocar', 'parado']);
  });

  const warming = (retryAfter?: number) => new ErroDoServidor('A voz está a arrancar.', 503, 'warming_up', retryAfter);
  it.each([
    ['"warming_up" is retried for up to 300 s', () => warming(25), Array(12).fill(25_000), vozIndisponivel],
    ['"warming_up" waits are kept between 2 and 30 s', () => warming(1), null, vozIndisponivel],
    ['429 is retried twice after 5 s without retry-after', () => new ErroDoServidor('x', 429), [5_000, 5_000], falhaGenerica],
    ['504 waits at most 30 s', () => new ErroDoServidor('x', 504, undefined, 90), [30_000, 30_000], vozIndisponivel],
    ['a network failure is retried once', () => new TypeError('Load failed'), [2_000], falhaGenerica],
    ['403 shows the service\'s own message', () => new ErroDoServidor('Sem acesso à voz.', 403), [], 'Sem acesso à voz.'],
    ['500 is not retried', () => new ErroDoServidor('x', 500), [], vozIndisponivel],
    ['anything else is not retried', () => new Error('decoder'), [], falhaGenerica],
  ])('%s', async (_name, failure, expectedWaits, text) => {
    const { controller, voice, queues, waits, phases } = setUp(async () => Promise.reject(failure()));
    controller.tocar('m1', threeSentences, voice);
    await vi.waitFor(() => expect(controller.ler().erro).not.toBeNull());
    if (expectedWaits) expect(waits).toEqual(expectedWaits);
    else {
      expect(new Set(waits)).toEqual(new Set([2_000]));
      expect(waits.length).toBe(150);
    }
    expect(voice.synthesize).toHaveBeenCalledTimes(waits.length + 1);
    expect(controller.ler()).toEqual({ id: null, fase: 'parado', erro: { id: 'm1', mensagem: text } });
    expect(queues[0].closed).toBe(true);
    if (String(_name).startsWith('"warming_up"')) expect(phases).toContain('a-preparar');
  });

  it('goes on after a retried piece succeeds', async () => {
    let calls = 0;
    const { controller, queues, waits, voice } = setUp(async () => {
      calls++;
      if (calls === 1) throw warming(3);
      return speech;
    });
    controller.tocar('m1', threeSentences, voice);
    await vi.waitFor(() => expect(queues[0].enqueued).toHaveLength(1));
    expect(waits).toEqual([3_000]);
    expect(controller.ler().fase).toBe('a-preparar');
    queues[0].startNext();
    expect(controller.ler().fase).toBe('a-tocar');
  });

  it('lets received audio play out after a later failure', async () => {
    let calls = 0;
    const { controller, queues, voice } = setUp(async () => {
      calls++;
      if (calls === 2) throw new ErroDoServidor('x', 400);
      return speech;
    });
    controller.tocar('m1', threeSentences, voice);
    await settle();
    queues[0].startNext();
    await vi.waitFor(() => expect(controller.ler().erro).toEqual({ id: 'm1', mensagem: falhaGenerica }));
    expect(controller.ler().fase).toBe('a-tocar');
    expect(queues[0].finished).toBe(true);
    queues[0].callbacks.onDrained();
    expect(controller.ler().fase).toBe('parado');
  });

  it('says so when a reply has nothing to speak', () => {
    const { controller, voice, queues } = setUp();
    controller.tocar('m1', '```\ncódigo\n```', voice);
    expect(controller.ler()).toEqual({ id: null, fase: 'parado', erro: { id: 'm1', mensagem: textoVazio } });
    expect(queues).toHaveLength(0);
    controller.esquecerErro('m2');
    expect(controller.ler().erro).not.toBeNull();
    controller.esquecerErro('m1');
    expect(controller.ler().erro).toBeNull();
  });

  it('a second reply stops the first, whose late answer changes nothing', async () => {
    let answerFirst!: (value: SynthesizedSpeech) => void;
    const { controller, queues, voice } = setUp();
    voice.synthesize.mockImplementationOnce(() => new Promise((done) => (answerFirst = done)));
    controller.tocar('m1', threeSentences, voice);
    await settle();
    controller.tocar('m2', 'Outra resposta para ouvir com calma.', voice);
    expect(queues[0].closed).toBe(true);
    expect(voice.synthesize.mock.calls[0][1]?.signal?.aborted).toBe(true);
    await settle();
    queues[1].startNext();
    const during = controller.ler();
    answerFirst(speech);
    await settle();
    queues[0].callbacks.onFirstAudio();
    queues[0].callbacks.onDrained();
    expect(queues[0].enqueued).toEqual([]);
    expect(controller.ler()).toBe(during);
    expect(during).toMatchObject({ id: 'm2', fase: 'a-tocar' });
  });
});
