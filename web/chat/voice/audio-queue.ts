// Gapless playback of synthesised pieces: each decoded buffer starts where the previous one
// ends, and a timer at its start tells the read-aloud loop that the next piece may be fetched.
export interface AudioQueueCallbacks {
  onFirstAudio(): void;
  onSentenceStart(text: string): void;
  onDrained(): void;
  // The sound output never started: nothing can be heard.
  onSilent(): void;
}

// What the read-aloud controller needs of a queue; tests pass a fake.
export interface SpeechQueue {
  enqueue(audio: ArrayBuffer, text: string): Promise<void>;
  finish(): void;
  pending(): number;
  close(): void;
}

const FADE_S = 0.03;
const STOP_S = 0.035;
// How long the output may take to start once there is something to play.
export const OUTPUT_START_MS = 15_000;

interface Waiting {
  buffer: AudioBuffer;
  text: string;
}

export class AudioQueue implements SpeechQueue {
  private readonly context: AudioContext;
  private readonly gain: GainNode;
  private waiting: Waiting[] = [];
  private decoding = 0;
  private readonly playing = new Set<AudioBufferSourceNode>();
  private readonly timers = new Set<ReturnType<typeof setTimeout>>();
  private nextStart = 0;
  private started = false;
  private finished = false;
  private drained = false;
  private closed = false;
  private startWatch: ReturnType<typeof setTimeout> | undefined;

  constructor(
    private readonly callbacks: AudioQueueCallbacks,
    createContext: () => AudioContext = () => new AudioContext(),
  ) {
    this.context = createContext();
    this.gain = this.context.createGain();
    this.gain.connect(this.context.destination);
  }

  async enqueue(audio: ArrayBuffer, text: string): Promise<void> {
    this.decoding++;
    let buffer: AudioBuffer;
    try {
      // The decoder takes the bytes over; the caller keeps its own.
      buffer = await this.context.decodeAudioData(audio.slice(0));
    } finally {
      this.decoding--;
    }
    if (this.closed) return;
    this.waiting.push({ buffer, text });
    this.schedule();
  }

  finish(): void {
    this.finished = true;
    this.checkDrained();
  }

  pending(): number {
    return this.timers.size + this.waiting.length + this.decoding;
  }

  close(): void {
    if (this.closed) return;
    this.closed = true;
    const now = this.context.currentTime;
    const gain = this.gain.gain;
    gain.cancelScheduledValues(now);
    gain.setValueAtTime(gain.value, now);
    gain.linearRampToValueAtTime(0, now + FADE_S);
    clearTimeout(this.startWatch);
    for (const timer of this.timers) clearTimeout(timer);
    this.timers.clear();
    for (const source of this.playing) {
      try {
        source.stop(now + STOP_S);
      } catch {
        // Never started or already stopped.
      }
    }
    this.playing.clear();
    this.waiting = [];
    // Closed once the fade has run, so stopping makes no click.
    setTimeout(() => void this.context.close().catch(() => {}), (STOP_S + 0.01) * 1000);
  }

  private schedule(): void {
    if (this.context.state === 'suspended') void this.context.resume().catch(() => {});
    // An output that never starts (no sound device the engine can open) keeps the clock still:
    // nothing would end, and the reading would show as playing for ever.
    this.startWatch ??= setTimeout(() => {
      if (!this.closed && this.context.state !== 'running') this.callbacks.onSilent();
    }, OUTPUT_START_MS);
    for (const { buffer, text } of this.waiting.splice(0)) {
      const source = this.context.createBufferSource();
      source.buffer = buffer;
      source.connect(this.gain);
      const now = this.context.currentTime;
      const startAt = Math.max(now, this.nextStart);
      source.start(startAt);
      this.nextStart = startAt + buffer.duration;
      this.playing.add(source);
      source.onended = () => {
        this.playing.delete(source);
        this.checkDrained();
      };
      const timer = setTimeout(
        () => {
          this.timers.delete(timer);
          if (!this.started) {
            this.started = true;
            this.callbacks.onFirstAudio();
          }
          this.callbacks.onSentenceStart(text);
        },
        Math.max(0, (startAt - now) * 1000),
      );
      this.timers.add(timer);
    }
  }

  private checkDrained(): void {
    if (this.closed || this.drained || !this.finished) return;
    if (this.waiting.length > 0 || this.decoding > 0 || this.playing.size > 0) return;
    this.drained = true;
    this.callbacks.onDrained();
  }
}
