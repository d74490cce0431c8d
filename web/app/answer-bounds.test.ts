import { describe, expect, it, vi } from 'vitest';
import { AnswerTooLarge, answerBound, readJsonWithin } from './answer-bounds';

const encoder = new TextEncoder();
const json = (size: number) => JSON.stringify({ t: 'x'.repeat(size - 8) }); // `size` bytes of JSON

// A body in pieces with no declared length, as a chunked answer comes.
function chunked(text: string, pieces: number): Response {
  const bytes = encoder.encode(text);
  const step = Math.ceil(bytes.length / pieces);
  let at = 0;
  const body = new ReadableStream<Uint8Array>({
    pull(controller) {
      if (at >= bytes.length) return controller.close();
      controller.enqueue(bytes.slice(at, at + step));
      at += step;
    },
  });
  return new Response(body);
}

describe('readJsonWithin', () => {
  const cases: { name: string; response: () => Response; bound: number; fits: boolean }[] = [
    { name: 'an ordinary answer', response: () => new Response(json(100)), bound: 1000, fits: true },
    { name: 'an answer of exactly the bound, in pieces', response: () => chunked(json(1000), 7), bound: 1000, fits: true },
    { name: 'a declared length past the bound', response: () => new Response(json(10), { headers: { 'content-length': '1001' } }), bound: 1000, fits: false },
    { name: 'pieces that pass the bound by one byte', response: () => chunked(json(1001), 7), bound: 1000, fits: false },
  ];

  it.each(cases)('$name', async ({ response, bound, fits }) => {
    const abort = vi.fn();
    const reading = readJsonWithin(response(), { maxBytes: bound, abort });
    if (fits) {
      await expect(reading).resolves.toMatchObject({ t: expect.any(String) });
      expect(abort).not.toHaveBeenCalled();
    } else {
      await expect(reading).rejects.toThrow(AnswerTooLarge);
      expect(abort).toHaveBeenCalledOnce();
    }
  });

  it('stops reading an endless body at the bound', async () => {
    let pulled = 0;
    const endless = new ReadableStream<Uint8Array>({
      pull(controller) {
        pulled++;
        controller.enqueue(new Uint8Array(1024));
      },
    });
    await expect(readJsonWithin(new Response(endless), { maxBytes: 64 * 1024 })).rejects.toThrow('A resposta do serviço é grande demais.');
    expect(pulled).toBeLessThan(70);
  });

  it('takes the bound of the endpoint from the path alone', () => {
    expect(answerBound('http://127.0.0.1:3100/api/search?q=a%2Fb')).toBe(answerBound('/api/search'));
    expect(answerBound('/api/search')).toBeLessThan(answerBound('/api/conversations'));
    expect(answerBound('/api/conversations?limit=60')).toBe(answerBound('/api/conversations'));
  });
});
