import { describe, expect, it, vi } from 'vitest';
import { ErroDoServidor } from '../../../app/server-error';
import { emptyInputQueue, inputQueueReducer, type InputQueueAction, type InputQueueState } from './input-queue';
import { LiveInputSender } from './input-sender';
import type { LiveInput } from './live-records';

const move = (x: number): LiveInput => ({ t: 'rato', acao: 'mover', x, y: 0.5 });
const wheel = (dy: number): LiveInput => ({ t: 'roda', x: 0.5, y: 0.5, dx: 0, dy });
const key = (tecla: string): LiveInput => ({ t: 'tecla', tecla });
const text = (texto: string): LiveInput => ({ t: 'texto', texto });
const click: LiveInput = { t: 'rato', acao: 'clique', x: 0.1, y: 0.2, botao: 'esquerdo', cliques: 1 };

const run = (actions: InputQueueAction[], from: InputQueueState = emptyInputQueue) => actions.reduce(inputQueueReducer, from);
const adding = (...events: LiveInput[]): InputQueueAction[] => events.map((event) => ({ type: 'add', event }));

describe('the input queue', () => {
  it.each([
    ['three moves become the last one', adding(move(0.1), move(0.2), move(0.3)), [move(0.3)]],
    ['wheel steps add up', adding(wheel(40), wheel(60)), [wheel(100)]],
    ['a key between moves keeps them apart', adding(move(0.1), key('a'), move(0.2), move(0.3)), [move(0.1), key('a'), move(0.3)]],
    ['a move does not merge into a wheel step', adding(wheel(40), move(0.2), wheel(10)), [wheel(40), move(0.2), wheel(10)]],
  ])('%s', (_name, actions, queue) => {
    expect(run(actions).queue).toEqual(queue);
  });

  it('merges moves queued while a batch is in flight, not into the batch', () => {
    const state = run([...adding(move(0.1)), { type: 'take' }, ...adding(move(0.2), move(0.3), move(0.4))]);
    expect(state).toEqual({ inFlight: [move(0.1)], queue: [move(0.4)] });
  });

  it('keeps the newest 200 events and sends them 40 at a time, one batch at a time', () => {
    const keys = Array.from({ length: 230 }, (_, i) => key(String(i % 10)));
    let state = run(adding(...keys));
    expect(state.queue).toHaveLength(200);
    expect(state.queue[0]).toEqual(keys[30]);
    state = run([{ type: 'take' }, { type: 'take' }], state);
    expect(state.inFlight).toEqual(keys.slice(30, 70));
    expect(state.queue).toHaveLength(160);
    state = run([{ type: 'sent' }, { type: 'take' }], state);
    expect(state.inFlight).toEqual(keys.slice(70, 110));
  });

  it('puts back what the user typed, pressed and clicked when the service refuses a batch, and lets moves go', () => {
    const state = run([...adding(text('olá'), move(0.2), key('Enter'), wheel(30), click), { type: 'take' }, ...adding(key('x')), { type: 'refused' }]);
    expect(state).toEqual({ inFlight: null, queue: [text('olá'), key('Enter'), click, key('x')] });
  });

  it('empties on any other failure', () => {
    expect(run([...adding(text('a')), { type: 'take' }, ...adding(text('b')), { type: 'failed' }])).toEqual(emptyInputQueue);
  });
});

describe('LiveInputSender', () => {
  const refused = () => new ErroDoServidor('Calma.', 429);

  it('sends text again after the 300 ms pause when the service answers 429', async () => {
    const sent: LiveInput[][] = [];
    const answers = [refused(), null];
    const wait = vi.fn(async () => {});
    const sender = new LiveInputSender(
      async (eventos) => {
        sent.push(eventos);
        const answer = answers.shift();
        if (answer) throw answer;
      },
      () => {},
      wait,
    );
    sender.add(text('olá'));
    sender.add(move(0.3));
    await vi.waitFor(() => expect(sent).toHaveLength(2));
    expect(wait).toHaveBeenCalledWith(300);
    expect(sent[1]).toEqual([text('olá'), move(0.3)]);
  });

  it('tells the user when a batch fails for another reason, and drops what waited', async () => {
    const errors: string[] = [];
    let release!: () => void;
    const sent: LiveInput[][] = [];
    const sender = new LiveInputSender(
      (eventos) => {
        sent.push(eventos);
        return new Promise((_, fail) => (release = () => fail(new Error(''))));
      },
      (message) => errors.push(message),
    );
    sender.add(key('a'));
    sender.add(key('b'));
    release();
    await vi.waitFor(() => expect(errors).toEqual(['O browser não recebeu o último gesto.']));
    expect(sent).toEqual([[key('a')]]);
    expect(sender.pending).toBe(0);
  });

  it('keeps one batch in flight under a burst of moves, merged while they wait', async () => {
    const sent: LiveInput[][] = [];
    let inFlight = 0;
    let most = 0;
    const sender = new LiveInputSender(
      async (eventos) => {
        sent.push(eventos);
        most = Math.max(most, ++inFlight);
        await new Promise((done) => setTimeout(done, 5));
        inFlight--;
      },
      () => {},
    );
    for (let i = 0; i < 100; i++) sender.add(move(i / 100));
    await vi.waitFor(() => expect(sender.pending).toBe(0));
    await vi.waitFor(() => expect(inFlight).toBe(0));
    expect(most).toBe(1);
    expect(sent).toEqual([[move(0)], [move(0.99)]]);
  });
});
