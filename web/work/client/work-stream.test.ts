import { describe, expect, it } from 'vitest';
import { ErroDoServidor } from '../../app/server-error';
import { FakeService, FakeTransport, jsonResponse, sseResponse } from '../../test/fake-service';
import { withWorkGroups } from './work-group';
import { readWorkEvents } from './work-stream';

// A body that hands out the given byte chunks and records whether its reader was cancelled.
function bodyOf(chunks: Uint8Array[]) {
  const state = { cancelled: false };
  let index = 0;
  const body = new ReadableStream<Uint8Array>({
    pull(controller) {
      if (index < chunks.length) controller.enqueue(chunks[index++]);
      else controller.close();
    },
    cancel() {
      state.cancelled = true;
    },
  });
  return { body, state };
}

const bytes = (text: string) => new TextEncoder().encode(text);

async function all<T>(events: AsyncIterable<T>): Promise<T[]> {
  const out: T[] = [];
  for await (const event of events) out.push(event);
  return out;
}

describe('readWorkEvents', () => {
  it('joins split characters and lines, reads CRLF, and skips bad data and invalid events', async () => {
    const text = bytes('data: {"seq":1,"tipo":"passo","em":"","texto":"Olá"}\r\n\r\n');
    // The cut falls inside the two bytes of "á" and inside the line.
    const cut = text.indexOf(0xc3) + 1;
    const { body } = bodyOf([
      text.slice(0, 10),
      text.slice(10, cut),
      text.slice(cut),
      bytes(': keep-alive\n\ndata: not json\n\ndata: {"seq":3.5,"tipo":"passo","em":""}\n\n'),
      bytes('data: {"seq":"7","tipo":"passo","em":""}\n\ndata: {"seq":8,"tipo":"plano","em":"x"}'),
    ]);
    expect(await all(readWorkEvents(body))).toEqual([
      { seq: 1, tipo: 'passo', em: '', texto: 'Olá' },
      { seq: 8, tipo: 'plano', em: 'x' },
    ]);
  });

  it('releases the reader when the consumer stops early', async () => {
    const { body, state } = bodyOf([bytes('data: {"seq":1,"tipo":"passo","em":""}\n\n'), bytes('data: {"seq":2,"tipo":"passo","em":""}\n\n')]);
    for await (const event of readWorkEvents(body)) {
      expect(event.seq).toBe(1);
      break;
    }
    expect(state.cancelled).toBe(true);
    expect(body.locked).toBe(false);
  });
});

describe('the work streams of the client', () => {
  it('asks for server-sent events after the last seen event, and stops when aborted', async () => {
    const service = new FakeService().on('GET', /\/events/, () => sseResponse([{ seq: 4, tipo: 'passo', em: '' }, { seq: 5, tipo: 'passo', em: '' }]));
    const transport = withWorkGroups(new FakeTransport(service));
    const abort = new AbortController();
    const seen: number[] = [];
    for await (const event of transport.work.events('s/1', 3, abort.signal)) {
      seen.push(event.seq);
      abort.abort();
      break;
    }
    expect(seen).toEqual([4]);
    const request = service.last();
    expect([request.path + '?' + request.query, request.headers.accept, request.signal]).toEqual([
      '/api/work/sessions/s%2F1/events?after=3',
      'text/event-stream',
      abort.signal,
    ]);
  });

  it('throws the service error for a failed stream', async () => {
    const service = new FakeService().on('GET', /\/events/, () => jsonResponse({ error: 'Sessão não encontrada.' }, { status: 404 }));
    const transport = withWorkGroups(new FakeTransport(service));
    await expect(all(transport.work.events('s1', 0))).rejects.toEqual(new ErroDoServidor('Sessão não encontrada.', 404));
  });

  it('yields the live messages that name their kind', async () => {
    const service = new FakeService().on('GET', /ao-vivo$/, () => sseResponse([{ x: 1 }, { t: 'frame', n: 1 }, 'nope']));
    const transport = withWorkGroups(new FakeTransport(service));
    expect(await all(transport.workLive.connect('t1'))).toEqual([{ t: 'frame', n: 1 }]);
  });
});
