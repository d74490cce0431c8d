// One dictation recording: the microphone through the capture worklet into a list of sample
// chunks, then a 16 kHz WAV clip.
import { CAPTURE_PROCESSOR, captureModuleUrl } from './capture-processor';
import { pageClipMaker, type ClipMaker } from './clip-maker';

// What a recording needs from the platform; tests pass fakes.
export interface CaptureDevices {
  openMicrophone(): Promise<MediaStream>;
  createContext(): AudioContext;
  createCaptureNode(context: AudioContext): AudioWorkletNode;
  moduleUrl(): string;
  clipMaker(): ClipMaker;
}

export const platformDevices: CaptureDevices = {
  openMicrophone: () =>
    navigator.mediaDevices.getUserMedia({
      audio: { echoCancellation: true, noiseSuppression: true, autoGainControl: true, channelCount: 1 },
      video: false,
    }),
  createContext: () => new AudioContext(),
  createCaptureNode: (context) => new AudioWorkletNode(context, CAPTURE_PROCESSOR),
  moduleUrl: captureModuleUrl,
  clipMaker: pageClipMaker,
};

// Whether this page can record at all.
export function canRecord(): boolean {
  return (
    typeof navigator !== 'undefined' &&
    typeof navigator.mediaDevices?.getUserMedia === 'function' &&
    typeof AudioContext === 'function' &&
    typeof AudioWorkletNode === 'function'
  );
}

// How long the last samples may take to come back from the worklet before the clip is made
// without them.
const FLUSH_WAIT_MS = 500;

export interface Recorder {
  start(): Promise<void>;
  stop(): Promise<Blob | null>;
  cancel(): void;
}

export class MicRecorder implements Recorder {
  private context: AudioContext | null = null;
  private stream: MediaStream | null = null;
  private node: AudioWorkletNode | null = null;
  private sourceNode: MediaStreamAudioSourceNode | null = null;
  private chunks: Float32Array[] = [];
  private makeClip: ClipMaker | null = null;

  constructor(private readonly devices: CaptureDevices = platformDevices) {}

  async start(): Promise<void> {
    this.chunks = [];
    // Asked now, so a worker has the whole recording to start in.
    this.makeClip = this.devices.clipMaker();
    this.stream = await this.devices.openMicrophone();
    const context = this.devices.createContext();
    this.context = context;
    await context.audioWorklet.addModule(this.devices.moduleUrl());
    const node = this.devices.createCaptureNode(context);
    this.node = node;
    node.port.onmessage = (event: MessageEvent<{ samples?: Float32Array }>) => {
      if (event.data.samples) this.chunks.push(event.data.samples);
    };
    this.sourceNode = context.createMediaStreamSource(this.stream);
    const silence = context.createGain();
    silence.gain.value = 0;
    this.sourceNode.connect(node).connect(silence).connect(context.destination);
    // A context made without a gesture may start suspended; capture needs it running.
    if (context.state === 'suspended') await context.resume();
  }

  async stop(): Promise<Blob | null> {
    const rate = this.context?.sampleRate ?? 48_000;
    await this.flush();
    this.tearDown();
    const { chunks, makeClip } = this;
    this.chunks = [];
    if (chunks.length === 0 || !makeClip) return null;
    return makeClip(chunks, rate);
  }

  cancel(): void {
    this.chunks = [];
    this.tearDown();
  }

  // Asks the worklet for the samples it still holds; they arrive before its answer.
  private flush(): Promise<void> {
    const node = this.node;
    if (!node) return Promise.resolve();
    return new Promise((done) => {
      const timer = setTimeout(done, FLUSH_WAIT_MS);
      const receive = node.port.onmessage;
      node.port.onmessage = (event: MessageEvent<{ samples?: Float32Array; flushed?: boolean }>) => {
        receive?.call(node.port, event);
        if (event.data.flushed) {
          clearTimeout(timer);
          done();
        }
      };
      node.port.postMessage('flush');
    });
  }

  private tearDown(): void {
    if (this.node) {
      this.node.port.onmessage = null;
      this.node.port.close();
      this.node.disconnect();
    }
    this.sourceNode?.disconnect();
    for (const track of this.stream?.getTracks() ?? []) track.stop();
    if (this.context && this.context.state !== 'closed') void this.context.close().catch(() => {});
    this.node = null;
    this.sourceNode = null;
    this.stream = null;
    this.context = null;
  }
}
