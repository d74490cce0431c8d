// SseLineParser against eventsource-parser, side by side in one run.
//
// First, when the file loads, a table of shapes meant to find a parser whose work grows faster
// than its input (lines without a colon, one very long line, CR-only line ends; in one chunk, in
// chunks of 1 to 8 characters, in chunks of 1 to 4,096) and of ordinary chat events. Both parsers
// read each shape at N and 2N characters in alternating rounds, and the shape passes when doubling
// the input at most multiplies our time by 2.5 (linear, with room for the machine's noise) and our
// time over both sizes is at most the peer's.
//
// Then the vitest bench: 10 MB of chat events in chunks of 1 to 4,096 characters.
import { createParser, type EventSourceMessage } from 'eventsource-parser';
import { bench, describe } from 'vitest';
import { SseLineParser } from '../../web/app/sse';

function chatStream(size: number): string {
  const parts: string[] = [];
  let length = 0;
  for (let i = 0; length < size; i++) {
    const event =
      i % 50 === 0
        ? `: keep-alive\n\ndata: {"type":"status","text":"A pensar…"}\n\n`
        : i % 7 === 0
          ? `id: ${i}\ndata: {"type":"citations","citations":[{"url":"https://exemplo.pt/${i}","title":"Fonte ${i}"}]}\r\n\r\n`
          : `data: {"type":"delta","text":"palavra ${i} com acentuação e 👋 "}\n\n`;
    parts.push(event);
    length += event.length;
  }
  return parts.join('');
}

// The text in chunks of 1 to `most` characters, the same cuts for both parsers. The generator
// works in 32-bit integers: in doubles its product loses the low bits and the cuts stop varying.
function cut(text: string, most: number): string[] {
  const chunks: string[] = [];
  let seed = 42;
  for (let at = 0; at < text.length; ) {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    const size = 1 + ((seed >>> 16) % most);
    chunks.push(text.slice(at, at + size));
    at += size;
  }
  return chunks;
}

// Each event's data is read once, as the chat reader's JSON parse does: text that a parser hands
// over in pieces (a rope) is put together then, and that work counts too.
let firstCodes = 0;
function read(events: { data: string }[]): number {
  for (const event of events) firstCodes += event.data.charCodeAt(0) || 0;
  return events.length;
}

function parseOurs(chunks: string[]): number {
  const parser = new SseLineParser();
  let events = 0;
  for (const chunk of chunks) events += read(parser.push(chunk));
  return events + read(parser.end());
}

// The peer hands events to a callback; they are gathered into a list per chunk, as ours answers.
function parsePeer(chunks: string[]): number {
  let completed: EventSourceMessage[] = [];
  const parser = createParser({ onEvent: (event) => completed.push(event) });
  let events = 0;
  for (const chunk of chunks) {
    parser.feed(chunk);
    events += read(completed);
    completed = [];
  }
  parser.reset({ consume: true });
  return events + read(completed);
}

const KiB = 1024;
const streams = {
  // Each line is a data field with an empty value; the blank line at the end makes one event.
  withoutColon: (size: number) => `${'data\n'.repeat(size / 5)}\n`,
  longLine: (size: number) => `data: ${'palavra '.repeat(size / 8)}\n\n`,
  // The peer reads a CR that ends a chunk only when more text follows it, so a comment line
  // closes the stream.
  crOnly: (size: number) => `${chatStream(size).replace(/\r?\n/g, '\r')}:\r`,
  chat: chatStream,
};
const oneChunk = (text: string) => [text];
const tinyChunks = (text: string) => cut(text, 8);
const networkChunks = (text: string) => cut(text, 4096);

// name, stream, cuts, N in KiB. The sizes keep the heap small enough that the garbage collector's
// thresholds do not land between N and 2N. A one-chunk shape hands over all its events at once, so
// it is smaller still: otherwise the engine learns to allocate events as long-lived, which slows
// whichever parser it happened to, in every later shape.
const shapes: [string, (size: number) => string, (text: string) => string[], number][] = [
  ['lines without a colon, one chunk', streams.withoutColon, oneChunk, 256],
  ['lines without a colon, 1-8 chars a chunk', streams.withoutColon, tinyChunks, 256],
  ['one very long line, 1-4,096 chars a chunk', streams.longLine, networkChunks, 1024],
  ['one very long line, 1-8 chars a chunk', streams.longLine, tinyChunks, 256],
  ['CR-only line ends, one chunk', streams.crOnly, oneChunk, 64],
  ['CR-only line ends, 1-8 chars a chunk', streams.crOnly, tinyChunks, 256],
  ['chat events, one chunk', streams.chat, oneChunk, 64],
  ['chat events, 1-8 chars a chunk', streams.chat, tinyChunks, 256],
  ['chat events, 1-4,096 chars a chunk', streams.chat, networkChunks, 1024],
];

const maxGrowth = 2.5;
const maxVersusPeer = 1;
const rounds = 25;

// Milliseconds per parse of the shape, ours and the peer's at N and 2N: the fastest of each in
// rounds that take turns between all four (other work on the machine only ever adds time, and
// taking turns spreads it evenly). A sample runs enough parses to last about 15 ms.
function measureShape(stream: (size: number) => string, cuts: (text: string) => string[], n: number) {
  const runs = [n, 2 * n].flatMap((size) => {
    const chunks = cuts(stream(size));
    const start = performance.now();
    const sameEvents = parseOurs(chunks) === parsePeer(chunks);
    const loops = Math.max(1, Math.ceil(30 / (performance.now() - start)));
    return [parseOurs, parsePeer].map((parse) => ({ parse, chunks, loops, sameEvents, fastest: Infinity }));
  });
  for (let round = 0; round < rounds; round++) {
    for (let i = 0; i < runs.length; i++) {
      const run = runs[(round + i) % runs.length];
      const began = performance.now();
      for (let loop = 0; loop < run.loops; loop++) run.parse(run.chunks);
      run.fastest = Math.min(run.fastest, (performance.now() - began) / run.loops);
    }
  }
  const [oursN, peerN, ours2N, peer2N] = runs.map((run) => run.fastest);
  return { oursN, ours2N, peerN, peer2N, sameEvents: runs.every((run) => run.sameEvents) };
}

const column = (value: number | string, width: number) =>
  (typeof value === 'number' ? value.toFixed(2) : value).padStart(width);
const lines = [
  `server-sent event shapes: ms per parse, the fastest of ${rounds} rounds`,
  `growth = ours at 2N / ours at N, at most ${maxGrowth}; ours/peer = our time over the peer's at both sizes` +
    ` together, at most ${maxVersusPeer}`,
  `${'shape'.padEnd(42)}${column('N', 9)}${column('ours N', 9)}${column('ours 2N', 9)}${column('peer N', 9)}` +
    `${column('peer 2N', 9)}${column('growth', 8)}${column('ours/peer', 11)}`,
];
let failures = 0;
for (const [name, stream, cuts, n] of shapes) {
  const { oursN, ours2N, peerN, peer2N, sameEvents } = measureShape(stream, cuts, n * KiB);
  const growth = ours2N / oursN;
  const versusPeer = (oursN + ours2N) / (peerN + peer2N);
  const pass = growth <= maxGrowth && versusPeer <= maxVersusPeer && sameEvents;
  if (!pass) failures++;
  lines.push(
    `${name.padEnd(42)}${column(`${n} KiB`, 9)}${column(oursN, 9)}${column(ours2N, 9)}${column(peerN, 9)}` +
      `${column(peer2N, 9)}${column(growth, 8)}${column(versusPeer, 11)}  ${pass ? 'PASS' : 'FAIL'}` +
      (sameEvents ? '' : ' (the parsers found different events)'),
  );
}
lines.push(failures === 0 ? 'server-sent event shapes: all PASS' : `server-sent event shapes: ${failures} FAIL`);
console.log(lines.join('\n'));

const chunks = networkChunks(chatStream(10 * 1024 * KiB));

describe('server-sent events, 10 MB in chunks of 1 to 4,096 characters', () => {
  bench('SseLineParser', () => {
    if (parseOurs(chunks) === 0) throw new Error('no events');
  });

  bench('eventsource-parser', () => {
    if (parsePeer(chunks) === 0) throw new Error('no events');
  });
});
