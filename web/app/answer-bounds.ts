// How much of a JSON answer the page reads, by endpoint: an answer past its bound is refused while
// it is read (its declared length, then its bytes as they come), so that an answer of any size
// costs the page no more than the bound. The bounds are generous: ordinary answers are a small
// fraction of them.
import { readBounded, TooManyBytes } from './ui/bounded-read';

const MB = 1024 * 1024;

export const answerTooLargeText = 'A resposta do serviço é grande demais.';

export class AnswerTooLarge extends Error {
  constructor() {
    super(answerTooLargeText);
    this.name = 'AnswerTooLarge';
  }
}

// First match wins; paths are matched without their query.
const bounds: [RegExp, number][] = [
  [/^\/api\/conversations$/, 32 * MB],
  [/^\/api\/conversations\/[^/]+$/, 64 * MB],
  [/^\/api\/search$/, 8 * MB],
  [/^\/api\/documents$/, 16 * MB],
  [/^\/api\/groups$/, 4 * MB],
  [/^\/api\/work\/sessions$/, 16 * MB],
  [/^\/api\/work\/sessions\/[^/]+$/, 64 * MB],
  [/^\/api\/work\/tasks\/[^/]+$/, 32 * MB],
  [/^\/api\/(settings|me|models|work\/preferences)(\/|$)/, 4 * MB],
];
const otherwise = 16 * MB;

// The bound of the endpoint at `address` (a path or a full URL).
export function answerBound(address: string): number {
  let path = address;
  try {
    path = new URL(address, 'http://service.invalid').pathname;
  } catch {
    // not an address: matched as it is
  }
  return bounds.find(([pattern]) => pattern.test(path))?.[1] ?? otherwise;
}

// A JSON answer read within `maxBytes` (by default the bound of the endpoint it answers). Past
// them it rejects with AnswerTooLarge and calls `abort`, which ends the request itself: cancelling
// the body alone leaves the engine taking the rest in.
export async function readJsonWithin(response: Response, options: { maxBytes?: number; abort?: () => void } = {}): Promise<unknown> {
  const maxBytes = options.maxBytes ?? answerBound(response.url);
  let bytes: Uint8Array;
  try {
    bytes = await readBounded(response, maxBytes);
  } catch (error) {
    if (!(error instanceof TooManyBytes)) throw error;
    options.abort?.();
    throw new AnswerTooLarge();
  }
  return JSON.parse(new TextDecoder().decode(bytes)) as unknown;
}
