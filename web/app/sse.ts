import { safeJson } from './safe-json';

export interface SseEvent {
  data: string;
  event?: string;
  id?: string;
}

export interface SseOptions {
  // Every data line is an event of its own (streams that send one JSON value per line).
  cadaLinha?: boolean;
}

const LF = 10;
const COLON = 58;
const SPACE = 32;

// Whether the line at `start` begins with "data:".
function isDataField(text: string, start: number): boolean {
  return (
    text.charCodeAt(start) === 100 &&
    text.charCodeAt(start + 1) === 97 &&
    text.charCodeAt(start + 2) === 116 &&
    text.charCodeAt(start + 3) === 97 &&
    text.charCodeAt(start + 4) === COLON
  );
}

// Incremental reader of server-sent events. It is fed decoded text in chunks of any size and
// answers the events that each chunk completes. It never throws.
export class SseLineParser {
  private readonly opts: SseOptions;
  private buffer = '';
  // The data lines of the event being gathered, joined by line feeds.
  private data = '';
  private hasData = false;
  private event: string | undefined;
  private id: string | undefined;

  constructor(opts: SseOptions = {}) {
    this.opts = opts;
  }

  push(chunk: string): SseEvent[] {
    const out: SseEvent[] = [];
    this.buffer = this.buffer.length === 0 ? chunk : this.buffer + chunk;
    this.drain(false, out);
    return out;
  }

  end(): SseEvent[] {
    const out: SseEvent[] = [];
    this.drain(true, out);
    const rest = this.buffer;
    this.buffer = '';
    if (rest.length > 0) this.linha(rest, 0, rest.length, out);
    this.despachar(out);
    return out;
  }

  private drain(final: boolean, out: SseEvent[]): void {
    const buffer = this.buffer;
    const length = buffer.length;
    let pos = 0;
    // Next line feed and carriage return at or after pos (-1: none left in this buffer).
    let lf = buffer.indexOf('\n');
    let cr = buffer.indexOf('\r');
    for (;;) {
      if (lf !== -1 && lf < pos) lf = buffer.indexOf('\n', pos);
      if (cr !== -1 && cr < pos) cr = buffer.indexOf('\r', pos);
      let end: number;
      let next: number;
      if (cr === -1 || (lf !== -1 && lf < cr)) {
        if (lf === -1) break;
        end = lf;
        next = lf + 1;
        // The common event: one data line and a blank line, handled without a second pass.
        if (!this.hasData && next < length && buffer.charCodeAt(next) === LF && isDataField(buffer, pos)) {
          const valueStart = buffer.charCodeAt(pos + 5) === SPACE ? pos + 6 : pos + 5;
          this.data = buffer.slice(Math.min(valueStart, end), end);
          this.hasData = true;
          this.despachar(out);
          pos = next + 1;
          continue;
        }
      } else {
        end = cr;
        next = cr + 1;
        // A line feed may still come with the next chunk; CR LF is one line end.
        if (next === length && !final) break;
        if (buffer.charCodeAt(next) === LF) next++;
      }
      this.linha(buffer, pos, end, out);
      pos = next;
    }
    this.buffer = pos === 0 ? buffer : buffer.slice(pos);
  }

  // Handles the line text.slice(start, end) without copying it first.
  private linha(text: string, start: number, end: number, out: SseEvent[]): void {
    if (start === end) {
      this.despachar(out);
      return;
    }
    if (text.charCodeAt(start) === COLON) return;
    let colon = text.indexOf(':', start);
    if (colon >= end) colon = -1;
    const fieldEnd = colon === -1 ? end : colon;
    let valueStart = colon === -1 ? end : colon + 1;
    if (valueStart < end && text.charCodeAt(valueStart) === SPACE) valueStart++;
    switch (fieldEnd - start) {
      case 4:
        if (text.startsWith('data', start)) {
          const value = text.slice(valueStart, end);
          this.data = this.hasData ? `${this.data}\n${value}` : value;
          this.hasData = true;
          if (this.opts.cadaLinha) this.despachar(out);
        }
        break;
      case 5:
        if (text.startsWith('event', start)) this.event = text.slice(valueStart, end);
        break;
      case 2:
        if (text.startsWith('id', start)) {
          const value = text.slice(valueStart, end);
          if (!value.includes('\0')) this.id = value;
        }
        break;
    }
  }

  private despachar(out: SseEvent[]): void {
    if (this.hasData) {
      const event: SseEvent = { data: this.data };
      if (this.event !== undefined) event.event = this.event;
      if (this.id !== undefined) event.id = this.id;
      out.push(event);
      this.data = '';
      this.hasData = false;
    }
    this.event = undefined;
  }
}

function* jsonValues(events: SseEvent[]): Generator<unknown> {
  for (const event of events) {
    const value = safeJson(event.data, null);
    if (value) yield value;
  }
}

// The JSON value of every event of a chat reply body; data that is not JSON (keep-alives, a
// "[DONE]" marker) and falsy values are skipped. Leaving the loop early closes the connection.
export function readChatEvents(body: ReadableStream<Uint8Array>): AsyncGenerator<unknown> {
  return readChatEventsFrom(body.getReader());
}

// The same over a reader the caller holds, so that cancelling it also ends a pending read.
export async function* readChatEventsFrom(reader: ReadableStreamDefaultReader<Uint8Array>): AsyncGenerator<unknown> {
  const decoder = new TextDecoder();
  const parser = new SseLineParser();
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      yield* jsonValues(parser.push(decoder.decode(value, { stream: true })));
    }
    yield* jsonValues(parser.push(decoder.decode()));
    yield* jsonValues(parser.end());
  } finally {
    try {
      await reader.cancel();
    } catch {
      // the body may already be closed or errored
    }
    reader.releaseLock();
  }
}
