// Reads the live stream's bytes and decodes each frame's JPEG into a picture. It runs in a worker:
// a 1280 × 800 frame is some 270 KB of base64 text, and parsing, copying and dropping strings of
// that size ten times a second on the page's thread brings long garbage collections there.
import { base64ToBytes } from '../../../app/base64';
import { safeJson } from '../../../app/safe-json';
import { SseLineParser, type SseEvent } from '../../../app/sse';
import { isLiveMessage, type LiveMessage } from '../../client/work-stream';
import { frameFactsOf, type FrameFacts } from './live-records';

export type DecodedPicture = ImageBitmap | Blob;

// A frame the bounds refuse: the page gets its notice instead.
export class RefusedFrame extends Error {}

// What the decoder hands to the page, in the order it happens: a live message other than a
// frame, a decoded frame, or the end of the stream once every frame begun has been handed over.
export type DecoderOutput = { message: LiveMessage } | { frame: FrameFacts; picture: DecodedPicture } | { end: true };

export class LiveStreamDecoder {
  private readonly text = new TextDecoder();
  private readonly parser = new SseLineParser();
  // The newest frame not decoded yet: a frame overtaken while another decodes is never decoded.
  private waiting: { facts: FrameFacts; jpeg: string } | null = null;
  private decoding: Promise<void> | null = null;

  constructor(
    private readonly post: (output: DecoderOutput) => void,
    private readonly decode: (jpeg: Uint8Array<ArrayBuffer>) => Promise<DecodedPicture>,
  ) {}

  push(chunk: Uint8Array): void {
    this.take(this.parser.push(this.text.decode(chunk, { stream: true })));
  }

  async end(): Promise<void> {
    this.take(this.parser.push(this.text.decode()));
    this.take(this.parser.end());
    await this.decoding;
    this.post({ end: true });
  }

  private take(events: SseEvent[]): void {
    for (const event of events) {
      const value = safeJson(event.data, null);
      if (!isLiveMessage(value)) continue;
      if (value.t !== 'frame') this.post({ message: value });
      else if (typeof value.jpeg === 'string' && value.jpeg !== '') {
        this.waiting = { facts: frameFactsOf(value), jpeg: value.jpeg };
        this.decoding ??= this.decodeWaiting();
      }
    }
  }

  private async decodeWaiting(): Promise<void> {
    // Begins once the caller holds the promise, so that clearing it below always comes after.
    await null;
    while (this.waiting) {
      const { facts, jpeg } = this.waiting;
      this.waiting = null;
      try {
        this.post({ frame: facts, picture: await this.decode(base64ToBytes(jpeg)) });
      } catch (error) {
        // A frame that is not base64 or not an image is skipped; the next one replaces it.
        if (error instanceof RefusedFrame) this.post({ message: { t: 'aviso', mensagem: error.message } });
      }
    }
    this.decoding = null;
  }
}
