import { safeJson } from './safe-json';
import { longJson, parseInSlices } from './sliced-json';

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
// Pieces of a waiting line or of an event's data up to this many characters are put together as
// they come, and this many such strings in a row are joined into one.
const SHORT_PIECE = 64;
const MERGE_COUNT = 64;

// Text gathered piece by piece and joined once, when it is complete. Text that arrives in tiny
// pieces is held in a few strings rather than in one per piece, and each character is copied a
// bounded number of times whatever the sizes of the pieces.
class Pieces {
  private list: string[] = [];
  // The strings at the end of `list` added since the last merge, and their length.
  private loose = 0;
  private looseLength = 0;

  get isEmpty(): boolean {
    return this.list.length === 0;
  }

  add(piece: string): void {
    const last = this.list.length - 1;
    this.looseLength += piece.length;
    if (this.loose > 0 && this.list[last].length + piece.length <= SHORT_PIECE) {
      this.list[last] += piece;
      return;
    }
    this.list.push(piece);
    if (++this.loose === MERGE_COUNT) {
      // Long pieces stay as they are: joining them early would copy them once more for no gain.
      if (this.looseLength <= MERGE_COUNT * SHORT_PIECE) {
        const first = this.list.length - MERGE_COUNT;
        const merged = this.list.slice(first).join('');
        this.list.length = first;
        this.list.push(merged);
      }
      this.loose = 0;
      this.looseLength = 0;
    }
  }

  // The whole text followed by `last`; no pieces are left.
  take(last = ''): string {
    const list = this.list;
    this.list = [];
    this.loose = 0;
    this.looseLength = 0;
    if (list.length === 1) return list[0] + last;
    list.push(last);
    return list.join('');
  }
}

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
// answers the events that each chunk completes. It never throws. Its work grows with the length
// of the text alone, however the text is cut and however long its lines are.
export class SseLineParser {
  private readonly opts: SseOptions;
  // The start of a line whose end has not come yet, in pieces: they are joined once, when the
  // line ends, rather than copied again with every chunk.
  private readonly pending = new Pieces();
  // The last chunk ended in a CR. The line before it is complete, but a LF at the start of the
  // next chunk belongs to the same line end, so the line waits for that chunk.
  private heldCR = false;
  // The data of the event being gathered: the first data line's value, and the values of any
  // further lines, each behind a line feed, in pieces joined when the event is dispatched.
  private data: string | undefined;
  private readonly moreData = new Pieces();
  private event: string | undefined;
  private id: string | undefined;

  constructor(opts: SseOptions = {}) {
    this.opts = opts;
  }

  push(chunk: string): SseEvent[] {
    const out: SseEvent[] = [];
    let pos = 0;
    if (this.heldCR) {
      if (chunk.length === 0) return out;
      this.heldCR = false;
      this.pendingLine(out);
      if (chunk.charCodeAt(0) === LF) pos = 1;
    }
    const lf = chunk.indexOf('\n', pos);
    const cr = chunk.indexOf('\r', pos);
    if (this.pending.isEmpty) {
      this.split(chunk, pos, lf, cr, out);
    } else if (lf === -1 && cr === -1) {
      this.pending.add(chunk);
    } else {
      // The waiting line ends in this chunk: its pieces and the chunk are joined once, and the
      // line ends already found in the chunk are not looked for again.
      const text = this.pending.take(chunk);
      const offset = text.length - chunk.length;
      this.split(text, 0, lf === -1 ? -1 : offset + lf, cr === -1 ? -1 : offset + cr, out);
    }
    return out;
  }

  end(): SseEvent[] {
    const out: SseEvent[] = [];
    // A held CR ends its line; text without a line end is a last line all the same.
    if (this.heldCR || !this.pending.isEmpty) this.pendingLine(out);
    this.heldCR = false;
    this.despachar(out);
    return out;
  }

  // Handles the lines of chunk.slice(pos), given the first LF and CR at or after pos (-1: none),
  // and keeps the text after the last line end. The next LF, CR and ":" are each looked for once
  // and their places kept until the scan passes them, so the work stays linear whatever the line
  // ends and however few colons there are.
  private split(chunk: string, pos: number, lf: number, cr: number, out: SseEvent[]): void {
    const length = chunk.length;
    // The first ":" at or after the current line (`length`: none left), looked for again only
    // once the scan has passed it.
    let colon = -1;
    while (pos < length) {
      if (lf !== -1 && lf < pos) lf = chunk.indexOf('\n', pos);
      if (cr !== -1 && cr < pos) cr = chunk.indexOf('\r', pos);
      let end: number;
      let next: number;
      if (cr === -1 || (lf !== -1 && lf < cr)) {
        if (lf === -1) break;
        end = lf;
        next = lf + 1;
        // The common event: one data line and a blank line, handled without a second pass.
        if (this.data === undefined && chunk.charCodeAt(next) === LF && isDataField(chunk, pos)) {
          const valueStart = chunk.charCodeAt(pos + 5) === SPACE ? pos + 6 : pos + 5;
          this.data = chunk.slice(valueStart, end);
          this.despachar(out);
          pos = next + 1;
          continue;
        }
      } else {
        end = cr;
        next = cr + 1;
        if (next === length) {
          this.keep(chunk, pos, end);
          this.heldCR = true;
          return;
        }
        if (chunk.charCodeAt(next) === LF) next++;
      }
      if (colon < pos) {
        colon = chunk.indexOf(':', pos);
        if (colon === -1) colon = length;
      }
      this.linha(chunk, pos, end, colon < end ? colon : -1, out);
      pos = next;
    }
    this.keep(chunk, pos, length);
  }

  private keep(chunk: string, start: number, end: number): void {
    if (start < end) this.pending.add(chunk.slice(start, end));
  }

  // Handles the line that waited in `pending`.
  private pendingLine(out: SseEvent[]): void {
    const line = this.pending.take();
    this.linha(line, 0, line.length, line.indexOf(':'), out);
  }

  // Handles the line text.slice(start, end), whose first ":" is at `colon` (-1: none), without
  // copying it first.
  private linha(text: string, start: number, end: number, colon: number, out: SseEvent[]): void {
    if (start === end) {
      this.despachar(out);
      return;
    }
    if (colon === start) return; // a comment
    const fieldEnd = colon === -1 ? end : colon;
    let valueStart = colon === -1 ? end : colon + 1;
    if (valueStart < end && text.charCodeAt(valueStart) === SPACE) valueStart++;
    switch (fieldEnd - start) {
      case 4:
        if (text.startsWith('data', start)) {
          const value = text.slice(valueStart, end);
          if (this.data === undefined) this.data = value;
          else this.moreData.add(`\n${value}`);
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
    if (this.data !== undefined) {
      const data = this.moreData.isEmpty ? this.data : this.data + this.moreData.take();
      const { event, id } = this;
      out.push(
        event === undefined
          ? id === undefined
            ? { data }
            : { data, id }
          : id === undefined
            ? { data, event }
            : { data, event, id },
      );
      this.data = undefined;
    }
    this.event = undefined;
  }
}

// A chunk can hold a great many events when the reader falls behind: they are parsed and handed
// over this many at a time, so the reader can let the page draw in between.
const batchValues = 1024;
// And a chunk read is parsed this many characters at a time: the engine hands over tens of
// megabytes at once to a page that reads slowly.
const sliceChars = 65_536;

// A long event (a reply's final event repeats the whole reply) is parsed a slice at a time.
const jsonValue = (event: SseEvent): unknown =>
  event.data.length >= longJson ? parseInSlices(event.data) : safeJson(event.data, null);

// The JSON value of every event of a chat reply body, a batch for each chunk read (a reply can be
// millions of tiny events: one hop of the generator each would cost every one of them); data that
// is not JSON (keep-alives, a "[DONE]" marker) and falsy values are skipped. Leaving the loop early
// closes the connection.
export function readChatEvents(body: ReadableStream<Uint8Array>): AsyncGenerator<unknown[]> {
  return readChatEventsFrom(body.getReader());
}

// The same over a reader the caller holds, so that cancelling it also ends a pending read.
export async function* readChatEventsFrom(reader: ReadableStreamDefaultReader<Uint8Array>): AsyncGenerator<unknown[]> {
  const decoder = new TextDecoder();
  const parser = new SseLineParser();
  try {
    for (let ended = false; !ended; ) {
      const { done, value } = await reader.read();
      ended = done;
      const text = done ? decoder.decode() : decoder.decode(value, { stream: true });
      for (let at = 0; at < text.length || (done && at === 0); at += sliceChars) {
        const slice = text.length <= sliceChars ? text : text.slice(at, at + sliceChars);
        const events = parser.push(slice);
        if (done && at + sliceChars >= text.length) events.push(...parser.end());
        let values: unknown[] = [];
        for (const event of events) {
          const json = jsonValue(event);
          const parsed = json instanceof Promise ? await json : json;
          if (parsed) values.push(parsed);
          if (values.length < batchValues) continue;
          yield values;
          values = [];
        }
        if (values.length > 0) yield values;
      }
    }
  } finally {
    try {
      await reader.cancel();
    } catch {
      // the body may already be closed or errored
    }
    reader.releaseLock();
  }
}
