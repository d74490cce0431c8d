// SseLineParser against eventsource-parser, side by side in one run.
//
// First, when the file loads, a table of shapes meant to find a parser whose work grows faster
// than its input (lines without a colon, one very long line, CR-only line ends, each in one chunk
// and in many tiny chunks) and of ordinary chat events. Each shape is parsed at N and 2N
// characters by both parsers, in alternating rounds, and the shape passes when doubling the input
// at most multiplies our time by 2.5 and our time is at most the peer's at both sizes.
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

// The text in chunks of 1 to `most` characters, the same cuts for every parser.
function cut(text: string, most: number): string[] {
  const chunks: string[] = [];
  let seed = 42;
  for (let at = 0; at < text.length; ) {
    seed = (seed * 1103515245 + 12345) % 2 ** 31;
    const size = 1 + (seed % most);
    chunks.push(text.slice(at, at + size));
    at += size;
  }
  return chunks;
}

function parseOurs(chunks: string[]): number {
  const parser = new SseLineParser();
  let events = 0;
  for (const chunk of chunks) events += parser.push(chunk).length;
  return events + parser.end().length;
}

// The peer hands events to a callback; they are gathered into a list per chunk, as ours answers.
function parsePeer(chunks: string[]): number {
  let completed: EventSourceMessage[] = [];
  const parser = createParser({ onEvent: (event) => completed.push(event) });
  let events = 0;
  for (const chunk of chunks) {
    parser.feed(chunk);
    events += completed.length;
    completed = [];
  }
  parser.reset({ consume: true });
  return events + completed.length;
}

const MiB = 1024 * 1024;
const streams = {
  // Each line is a data field with an empty value; the blank line at the end makes one event.
  withoutColon: (size: number) => `${'data\n'.repeat(size / 5)}\n`,
  longLine: (size: number) => `data: ${'palavra '.repeat(size / 8)}\n\n`,
  // The peer reads a CR that ends a chunk only when more text follows it, so a comment line
  // closes the stream.
  crOnly: (size: number) => `${chatStream(size).replace(/\r?\n/g, '\r')}:\r`,
  chat: chatStream,
};
const whole = (text: string) => [text];
const tiny = (text: string) => cut(text, 8);

// name, stream, cuts, N (characters). The peer looks for a LF past every CR-ended line of a
// chunk, so the one-chunk CR-only shape is kept small enough for it to finish.
const shapes: [string, (size: number) => string, (text: string) => string[], number][] = [
  ['lines without a colon, one chunk', streams.withoutColon, whole, MiB],
  ['lines without a colon, 1-8 chars a chunk', streams.withoutColon, tiny, MiB],
  ['one very long line, one chunk', streams.longLine, whole, 4 * MiB],
  ['one very long line, 1-8 chars a chunk', streams.longLine, tiny, MiB],
  ['CR-only line ends, one chunk', streams.crOnly, whole, MiB / 8],
  ['CR-only line ends, 1-8 chars a chunk', streams.crOnly, tiny, MiB],
  ['chat events, one chunk', streams.chat, whole, 4 * MiB],
  ['chat events, 1-8 chars a chunk', streams.chat, tiny, MiB],
  ['chat events, 1-4,096 chars a chunk', streams.chat, (text) => cut(text, 4096), 4 * MiB],
];

const maxGrowth = 2.5;
const maxVersusPeer = 1;
const rounds = 7;

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[sorted.length >> 1];
}

// Milliseconds per parse; `loops` parses per sample keep a sample well above the timer's grain.
function sample(parse: (chunks: string[]) => number, chunks: string[], loops: number): number {
  const start = performance.now();
  for (let i = 0; i < loops; i++) parse(chunks);
  return (performance.now() - start) / loops;
}

// Milliseconds per parse, ours and the peer's at N and 2N, and whether both found the same events.
function measureShape(stream: (size: number) => string, cuts: (text: string) => string[], n: number) {
  const inputs = [cuts(stream(n)), cuts(stream(2 * n))];
  const runs = [
    { parse: parseOurs, input: 0 },
    { parse: parseOurs, input: 1 },
    { parse: parsePeer, input: 0 },
    { parse: parsePeer, input: 1 },
  ].map((run) => ({ ...run, samples: [] as number[], events: run.parse(inputs[run.input]) }));
  const loops = Math.max(1, Math.ceil(20 / sample(parseOurs, inputs[0], 1)));
  for (let round = 0; round < rounds; round++) {
    for (let i = 0; i < runs.length; i++) {
      const run = runs[(round + i) % runs.length];
      run.samples.push(sample(run.parse, inputs[run.input], loops));
    }
  }
  const [oursN, ours2N, peerN, peer2N] = runs.map((run) => median(run.samples));
  const sameEvents = runs[0].events === runs[2].events && runs[1].events === runs[3].events;
  return { oursN, ours2N, peerN, peer2N, sameEvents };
}

const column = (value: number | string, width: number) =>
  (typeof value === 'number' ? value.toFixed(2) : value).padStart(width);
const lines = [
  `server-sent event shapes, ms per parse (median of ${rounds} alternating rounds)`,
  `growth = ours at 2N / ours at N, at most ${maxGrowth}; ours/peer = the larger of the two sizes' ratios, at most ${maxVersusPeer}`,
  `${'shape'.padEnd(42)}${column('N', 9)}${column('ours N', 9)}${column('ours 2N', 9)}${column('peer N', 9)}` +
    `${column('peer 2N', 9)}${column('growth', 8)}${column('ours/peer', 11)}`,
];
let failures = 0;
for (const [name, stream, cuts, n] of shapes) {
  const { oursN, ours2N, peerN, peer2N, sameEvents } = measureShape(stream, cuts, n);
  const growth = ours2N / oursN;
  const versusPeer = Math.max(oursN / peerN, ours2N / peer2N);
  const pass = growth <= maxGrowth && versusPeer <= maxVersusPeer && sameEvents;
  if (!pass) failures++;
  lines.push(
    `${name.padEnd(42)}${column(`${n / 1024} KiB`, 9)}${column(oursN, 9)}${column(ours2N, 9)}${column(peerN, 9)}` +
      `${column(peer2N, 9)}${column(growth, 8)}${column(versusPeer, 11)}  ${pass ? 'PASS' : 'FAIL'}` +
      (sameEvents ? '' : ' (the parsers found different events)'),
  );
}
lines.push(failures === 0 ? 'server-sent event shapes: all PASS' : `server-sent event shapes: ${failures} FAIL`);
console.log(lines.join('\n'));

const chunks = cut(chatStream(10 * MiB), 4096);

describe('server-sent events, 10 MB in chunks of 1 to 4,096 characters', () => {
  bench('SseLineParser', () => {
    if (parseOurs(chunks) === 0) throw new Error('no events');
  });

  bench('eventsource-parser', () => {
    if (parsePeer(chunks) === 0) throw new Error('no events');
  });
});
