import { describe, expect, it } from 'vitest';
import { streamOf } from '../test/fake-service';
import { readChatEvents, SseLineParser, type SseEvent, type SseOptions } from './sse';

function parseInChunks(chunks: string[], opts?: SseOptions): SseEvent[] {
  const parser = new SseLineParser(opts);
  return [...chunks.flatMap((chunk) => parser.push(chunk)), ...parser.end()];
}

// Every way of cutting the stream in two, and one character at a time, must give the same events.
function expectAtEveryCut(stream: string, expected: SseEvent[], opts?: SseOptions): void {
  for (let cut = 0; cut <= stream.length; cut++) {
    expect(parseInChunks([stream.slice(0, cut), stream.slice(cut)], opts), `cut at ${cut}`).toEqual(expected);
  }
  expect(parseInChunks([...stream], opts), 'one character at a time').toEqual(expected);
}

describe('SseLineParser', () => {
  const digits = '0123456789'.repeat(20);
  const cases: [string, string, SseEvent[], SseOptions?][] = [
    ['LF line ends', 'data: a\n\ndata: b\n\n', [{ data: 'a' }, { data: 'b' }]],
    ['CRLF line ends', 'data: a\r\n\r\ndata: b\r\n\r\n', [{ data: 'a' }, { data: 'b' }]],
    ['CR line ends', 'data: a\r\rdata: b\r\r', [{ data: 'a' }, { data: 'b' }]],
    ['CR CR is a line and a blank line', 'data:x\r\rdata:y\n\n', [{ data: 'x' }, { data: 'y' }]],
    ['CR then LF in the next chunk is one line end', 'data: a\r\ndata: b\n\n', [{ data: 'a\nb' }]],
    ['multi-line data joined by LF', 'data: a\ndata:\ndata:  c\n\n', [{ data: 'a\n\n c' }]],
    ['comments are ignored', ': keep-alive\ndata: a\n: more\n\n', [{ data: 'a' }]],
    ['event name, only on its event', 'event: ping\ndata: a\n\ndata: b\n\n', [{ data: 'a', event: 'ping' }, { data: 'b' }]],
    ['an event without data emits nothing and clears the name', 'event: ping\n\ndata: b\n\n', [{ data: 'b' }]],
    ['the last id carries over', 'id: 7\ndata: a\n\ndata: b\n\n', [{ data: 'a', id: '7' }, { data: 'b', id: '7' }]],
    ['an id holding NUL is ignored', 'id: 1\ndata: a\n\nid: x\0y\ndata: b\n\n', [{ data: 'a', id: '1' }, { data: 'b', id: '1' }]],
    ['other fields and a field without colon', 'retry: 10\nfoo\ndata\n\n', [{ data: '' }]],
    ['every field without a colon has an empty value', 'event\nid\ndata\n\n', [{ data: '', event: '', id: '' }]],
    ['a colon on a later line is not the field end', 'data\nevent\nid: 5\ndata: b\n\n', [{ data: '\nb', event: '', id: '5' }]],
    ['a final event without a blank line', 'data: a\n\ndata: tail', [{ data: 'a' }, { data: 'tail' }]],
    ['a final CR ends the last line', 'data: tail\r', [{ data: 'tail' }]],
    ['every data line an event of its own', 'data: a\ndata: b\n', [{ data: 'a' }, { data: 'b' }], { cadaLinha: true }],
    ['multi-byte text is kept', 'data: Olá 👋 ação\n\n', [{ data: 'Olá 👋 ação' }]],
    ['a line longer than a hundred chunks', `data: ${digits}\r\n\r\n`, [{ data: digits }]],
  ];

  it.each(cases)('%s', (_name, stream, expected, opts) => {
    expectAtEveryCut(stream, expected, opts);
  });

  it('answers events as soon as their blank line arrives', () => {
    const parser = new SseLineParser();
    expect(parser.push('data: a\n')).toEqual([]);
    expect(parser.push('\ndata: b')).toEqual([{ data: 'a' }]);
    expect(parser.push('\n\n')).toEqual([{ data: 'b' }]);
    expect(parser.end()).toEqual([]);
  });

  it('does not take a held-back CR for an empty line', () => {
    const parser = new SseLineParser();
    expect(parser.push('data: a\r')).toEqual([]);
    expect(parser.push('\ndata: b\n\n')).toEqual([{ data: 'a\nb' }]);
  });

  it('puts a long line and an event of many lines together whatever the chunk sizes', () => {
    const long = '0123456789'.repeat(1000);
    const values = Array.from({ length: 3000 }, (_, i) => String(i));
    const stream = `data: ${long}\n\n${values.map((value) => `data: ${value}\n`).join('')}\n`;
    const chunks: string[] = [];
    for (let at = 0, size = 1; at < stream.length; at += size, size = (size % 7) + 1) {
      chunks.push(stream.slice(at, at + size));
    }
    expect(parseInChunks(chunks)).toEqual([{ data: long }, { data: values.join('\n') }]);
  });

  it('lets empty chunks pass a held-back CR and a waiting line by', () => {
    expect(parseInChunks(['data: a\r', '', '\ndata: b', '', 'c\r', '', '\r'])).toEqual([{ data: 'a\nbc' }]);
  });
});

describe('readChatEvents', () => {
  async function collect(chunks: string[]): Promise<unknown[]> {
    const values: unknown[] = [];
    for await (const batch of readChatEvents(streamOf(chunks))) values.push(...batch);
    return values;
  }

  it('yields only the truthy JSON values', async () => {
    const body = 'data: {"type":"delta","text":"a"}\n\ndata: [DONE]\n\ndata: null\n\ndata: {"bad json\n\ndata: 0\n\n';
    expect(await collect([body])).toEqual([{ type: 'delta', text: 'a' }]);
  });

  it('hands a chunk of many events over in bounded batches, in order', async () => {
    // About 160,000 characters: more than one slice of parsing.
    const chunk = Array.from({ length: 10_000 }, (_, n) => `data: {"n":${n}}\n\n`).join('');
    const batches: unknown[][] = [];
    for await (const batch of readChatEvents(streamOf([chunk]))) batches.push(batch);
    expect(Math.max(...batches.map((batch) => batch.length))).toBe(1024);
    expect(batches.length).toBeGreaterThanOrEqual(10);
    expect(batches.flat()).toEqual(Array.from({ length: 10_000 }, (_, n) => ({ n })));
  });

  it('decodes characters split across chunks and flushes the last event', async () => {
    const bytes = new TextEncoder().encode('data: {"text":"ação 👋"}');
    const stream = new ReadableStream<Uint8Array>({
      start(controller) {
        for (const byte of bytes) controller.enqueue(new Uint8Array([byte]));
        controller.close();
      },
    });
    const values: unknown[] = [];
    for await (const batch of readChatEvents(stream)) values.push(...batch);
    expect(values).toEqual([{ text: 'ação 👋' }]);
  });

  it('cancels the body when the consumer leaves early', async () => {
    let cancelled = false;
    let sent = 0;
    const stream = new ReadableStream<Uint8Array>({
      pull(controller) {
        controller.enqueue(new TextEncoder().encode(`data: {"n":${sent++}}\n\n`));
      },
      cancel() {
        cancelled = true;
      },
    });
    for await (const batch of readChatEvents(stream)) {
      expect(batch).toEqual([{ n: 0 }]);
      break;
    }
    expect(cancelled).toBe(true);
  });

  it('passes a read error on', async () => {
    let pulls = 0;
    const stream = new ReadableStream<Uint8Array>({
      pull(controller) {
        if (pulls++ === 0) controller.enqueue(new TextEncoder().encode('data: {"n":1}\n\n'));
        else controller.error(new TypeError('network'));
      },
    });
    const values: unknown[] = [];
    await expect(async () => {
      for await (const batch of readChatEvents(stream)) values.push(...batch);
    }).rejects.toThrow('network');
    expect(values).toEqual([{ n: 1 }]);
  });
});
