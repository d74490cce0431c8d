import { act, renderHook } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { clipInPlace } from './clip-maker';
import { MicRecorder, type CaptureDevices, type Recorder } from './mic-recorder';
import { microphoneBusyText, microphoneRefusedText, noMicrophoneText, useDictation, type Transcriber } from './use-dictation';

// A microphone and audio graph in memory: the worklet's port delivers what a test queued, and
// answers a flush with the samples it still holds.
function fakeDevices(options: { moduleFails?: unknown; micFails?: unknown; rate?: number } = {}) {
  const track = { stop: vi.fn() };
  const stream = { getTracks: () => [track] } as unknown as MediaStream;
  const graph = () => ({ connect: (next: unknown) => next, disconnect: vi.fn() });
  const context = {
    sampleRate: options.rate ?? 48000,
    state: 'running',
    destination: {},
    audioWorklet: { addModule: vi.fn(async () => { if (options.moduleFails !== undefined) throw options.moduleFails; }) },
    createMediaStreamSource: () => graph(),
    createGain: () => ({ ...graph(), gain: { value: 1 } }),
    close: vi.fn(async function (this: { state: string }) { this.state = 'closed'; }),
    resume: vi.fn(async () => {}),
  };
  const held: Float32Array[] = [];
  const port = {
    onmessage: null as ((event: MessageEvent) => void) | null,
    close: vi.fn(),
    postMessage(message: unknown) {
      if (message !== 'flush') return;
      for (const samples of held.splice(0)) port.onmessage?.({ data: { samples } } as MessageEvent);
      port.onmessage?.({ data: { flushed: true } } as MessageEvent);
    },
  };
  const devices: CaptureDevices = {
    openMicrophone: async () => {
      if (options.micFails !== undefined) throw options.micFails;
      return stream;
    },
    createContext: () => context as unknown as AudioContext,
    createCaptureNode: () => ({ ...graph(), port }) as unknown as AudioWorkletNode,
    moduleUrl: () => 'blob:capture',
    clipMaker: () => clipInPlace,
  };
  return {
    devices,
    track,
    context,
    deliver: (n: number) => port.onmessage?.({ data: { samples: new Float32Array(n).fill(0.25) } } as MessageEvent),
    hold: (n: number) => held.push(new Float32Array(n).fill(0.25)),
  };
}

function transcriber(reply: () => Promise<{ text: string }>) {
  return { transcribe: vi.fn<Transcriber['transcribe']>(reply) };
}

function setUp(recorder: () => Recorder, voice: Transcriber) {
  const heard: string[] = [];
  const hook = renderHook(() => useDictation(voice, (text) => heard.push(text), recorder));
  return { hook, heard };
}

describe('MicRecorder', () => {
  it('makes a 16 kHz clip of every delivered sample, those still held at the stop included, and lets go of everything', async () => {
    const mic = fakeDevices();
    const recorder = new MicRecorder(mic.devices);
    await recorder.start();
    mic.deliver(2048);
    mic.deliver(2048);
    mic.hold(1000);
    const clip = await recorder.stop();
    expect(clip?.type).toBe('audio/wav');
    expect(clip?.size).toBe(44 + 2 * Math.floor(5096 / 3));
    const pcm = new DataView(await clip!.arrayBuffer(), 44);
    expect(pcm.getInt16(0, true)).toBe(Math.trunc(0.25 * 32767));
    expect(mic.track.stop).toHaveBeenCalled();
    expect(mic.context.close).toHaveBeenCalled();
  });

  it('gives no clip when nothing was delivered', async () => {
    const mic = fakeDevices();
    const recorder = new MicRecorder(mic.devices);
    await recorder.start();
    expect(await recorder.stop()).toBeNull();
  });
});

describe('useDictation', () => {
  // The engine's own words are English and differ between engines; the user reads what happened.
  it.each([
    ['the capture module fails', { moduleFails: new Error('Load failed') }, 'não foi possível abrir o micro'],
    ['no microphone (WebKit)', { micFails: new DOMException('Invalid constraint', 'OverconstrainedError') }, noMicrophoneText],
    ['no microphone', { micFails: new DOMException('Requested device not found', 'NotFoundError') }, noMicrophoneText],
    ['the microphone is refused', { micFails: new DOMException('Permission denied', 'NotAllowedError') }, microphoneRefusedText],
    ['the microphone is held elsewhere', { micFails: new DOMException('Could not start audio source', 'NotReadableError') }, microphoneBusyText],
    ['a failure of an unknown kind', { micFails: { name: 'constructor' } }, 'não foi possível abrir o micro'],
  ])('a failed start (%s) stays idle with a Portuguese message and leaves no track live', async (_name, options, message) => {
    const mic = fakeDevices(options);
    const voice = transcriber(async () => ({ text: 'x' }));
    const { hook } = setUp(() => new MicRecorder(mic.devices), voice);
    await act(() => hook.result.current.start());
    expect(hook.result.current).toMatchObject({ state: 'idle', error: message });
    if (!('micFails' in options)) expect(mic.track.stop).toHaveBeenCalled();
    await act(() => hook.result.current.stop());
    expect(voice.transcribe).not.toHaveBeenCalled();
    act(() => hook.result.current.dismissError());
    expect(hook.result.current.error).toBeNull();
  });

  it('records, sends the clip in pt-PT and hands over the trimmed text', async () => {
    const mic = fakeDevices();
    const voice = transcriber(async () => ({ text: '  olá mundo \n' }));
    const { hook, heard } = setUp(() => new MicRecorder(mic.devices), voice);
    await act(() => hook.result.current.start());
    expect(hook.result.current.state).toBe('recording');
    mic.deliver(4096);
    let stopping!: Promise<void>;
    act(() => {
      stopping = hook.result.current.stop();
    });
    expect(hook.result.current.state).toBe('transcribing');
    await act(() => stopping);
    expect(voice.transcribe).toHaveBeenCalledWith(expect.any(Blob), { language: 'pt-PT' });
    expect(heard).toEqual(['olá mundo']);
    expect(hook.result.current).toMatchObject({ state: 'idle', error: null });
  });

  it.each([
    ['no clip sends nothing', null, async () => ({ text: 'x' }), [], null, 0],
    ['a blank transcript adds nothing', new Blob(['w']), async () => ({ text: ' \n ' }), [], null, 1],
    ['a failed transcription shows its message', new Blob(['w']), async () => Promise.reject(new Error('HTTP 500')), [], 'HTTP 500', 1],
    ['a failure without a message', new Blob(['w']), async () => Promise.reject(new Error(' ')), [], 'a transcrição falhou', 1],
  ])('%s', async (_name, clip, reply, expectedText, expectedError, requests) => {
    const recorder: Recorder = { start: async () => {}, stop: async () => clip, cancel: vi.fn() };
    const voice = transcriber(reply);
    const { hook, heard } = setUp(() => recorder, voice);
    await act(() => hook.result.current.start());
    await act(() => hook.result.current.stop());
    expect(voice.transcribe).toHaveBeenCalledTimes(requests);
    expect(heard).toEqual(expectedText);
    expect(hook.result.current).toMatchObject({ state: 'idle', error: expectedError });
  });

  it('cancels a recording when the composer goes away', async () => {
    const recorder: Recorder = { start: async () => {}, stop: async () => null, cancel: vi.fn() };
    const { hook } = setUp(() => recorder, transcriber(async () => ({ text: '' })));
    await act(() => hook.result.current.start());
    hook.unmount();
    expect(recorder.cancel).toHaveBeenCalled();
  });
});
