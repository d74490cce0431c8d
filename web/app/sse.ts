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
const CR = 13;
const COLON = 58;
const SPACE = 32;

// Incremental reader of server-sent events. It is fed decoded text in chunks of any size and
// answers the events that each chunk completes. It never throws.
export class SseLineParser {
  private readonly opts: SseOptions;
  private buffer = '';
  private data: string[] = [];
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
    if (this.buffer.length > 0) this.linha(this.buffer, out);
    this.buffer = '';
    this.despachar(out);
    return out;
  }

  private drain(final: boolean, out: SseEvent[]): void {
    const buffer = this.buffer;
    let pos = 0;
    // Next line feed and carriage return at or after pos (-1: none left in this buffer).
    let lf = buffer.indexOf('\n');
    let cr = buffer.indexOf('\r');
    for (;;) {
      if (lf !== -1 && lf < pos) lf = buffer.indexOf('\n', pos);
      if (cr !== -1 && cr < pos) cr = buffer.indexOf('\r', pos);
      const end = cr === -1 ? lf : lf === -1 ? cr : Math.min(cr, lf);
      if (end === -1) break;
      let next = end + 1;
      if (buffer.charCodeAt(end) === CR) {
        // A line feed may still come with the next chunk; CR LF is one line end.
        if (next === buffer.length && !final) break;
        if (buffer.charCodeAt(next) === LF) next++;
      }
      this.linha(buffer.slice(pos, end), out);
      pos = next;
    }
    this.buffer = pos === 0 ? buffer : buffer.slice(pos);
  }

  private linha(line: string, out: SseEvent[]): void {
    if (line.length === 0) {
      this.despachar(out);
      return;
    }
    if (line.charCodeAt(0) === COLON) return;
    const colon = line.indexOf(':');
    let field = line;
    let value = '';
    if (colon !== -1) {
      field = line.slice(0, colon);
      value = line.slice(line.charCodeAt(colon + 1) === SPACE ? colon + 2 : colon + 1);
    }
    switch (field) {
      case 'data':
        this.data.push(value);
        if (this.opts.cadaLinha) this.despachar(out);
        break;
      case 'event':
        this.event = value;
        break;
      case 'id':
        if (!value.includes('\0')) this.id = value;
        break;
    }
  }

  private despachar(out: SseEvent[]): void {
    if (this.data.length > 0) {
      const event: SseEvent = { data: this.data.length === 1 ? this.data[0] : this.data.join('\n') };
      if (this.event !== undefined) event.event = this.event;
      if (this.id !== undefined) event.id = this.id;
      out.push(event);
      this.data = [];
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
