// SseLineParser against eventsource-parser on the same 10 MB stream of chat events, cut into
// chunks of 1 to 4,096 characters (the same cuts for both).
import { createParser } from 'eventsource-parser';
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

function cut(text: string): string[] {
  const chunks: string[] = [];
  let seed = 42;
  for (let at = 0; at < text.length; ) {
    seed = (seed * 1103515245 + 12345) % 2 ** 31;
    const size = 1 + (seed % 4096);
    chunks.push(text.slice(at, at + size));
    at += size;
  }
  return chunks;
}

const chunks = cut(chatStream(10 * 1024 * 1024));

describe('server-sent events, 10 MB in chunks of 1 to 4,096 characters', () => {
  bench('SseLineParser', () => {
    const parser = new SseLineParser();
    let events = 0;
    for (const chunk of chunks) events += parser.push(chunk).length;
    events += parser.end().length;
    if (events === 0) throw new Error('no events');
  });

  bench('eventsource-parser', () => {
    let events = 0;
    const parser = createParser({ onEvent: () => events++ });
    for (const chunk of chunks) parser.feed(chunk);
    parser.reset({ consume: true });
    if (events === 0) throw new Error('no events');
  });
});
