import { afterEach, describe, expect, it, vi } from 'vitest';
import { AudioQueue, OUTPUT_START_MS } from './audio-queue';

// A context whose output starts (or not) when the test says so; its clock stands still.
function fakeContext(state: AudioContextState) {
  const node = () => ({ connect: vi.fn(), gain: { value: 1, cancelScheduledValues: vi.fn(), setValueAtTime: vi.fn(), linearRampToValueAtTime: vi.fn() } });
  return {
    state,
    currentTime: 0,
    destination: {},
    createGain: node,
    createBufferSource: () => ({ ...node(), start: vi.fn(), stop: vi.fn(), buffer: null, onended: null }),
    decodeAudioData: async () => ({ duration: 1 }),
    resume: vi.fn(async () => {}),
    close: vi.fn(async () => {}),
  };
}

afterEach(() => vi.useRealTimers());

describe('AudioQueue', () => {
  it.each([
    ['never starts', 'suspended', 1],
    ['starts', 'running', 0],
  ] as const)('tells once that nothing can be heard only when its output %s', async (_name, state, silent) => {
    vi.useFakeTimers();
    const onSilent = vi.fn();
    const context = fakeContext(state);
    const queue = new AudioQueue({ onFirstAudio() {}, onSentenceStart() {}, onDrained() {}, onSilent }, () => context as unknown as AudioContext);
    await queue.enqueue(new ArrayBuffer(4), 'Uma frase.');
    await queue.enqueue(new ArrayBuffer(4), 'Outra frase.');
    vi.advanceTimersByTime(OUTPUT_START_MS - 1);
    expect(onSilent).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(onSilent).toHaveBeenCalledTimes(silent);
  });

  it('says nothing once closed', async () => {
    vi.useFakeTimers();
    const onSilent = vi.fn();
    const queue = new AudioQueue({ onFirstAudio() {}, onSentenceStart() {}, onDrained() {}, onSilent }, () => fakeContext('suspended') as unknown as AudioContext);
    await queue.enqueue(new ArrayBuffer(4), 'Uma frase.');
    queue.close();
    vi.advanceTimersByTime(OUTPUT_START_MS);
    expect(onSilent).not.toHaveBeenCalled();
  });
});
