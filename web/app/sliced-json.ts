// JSON.parse for a long text whose length is mostly in a few long strings (a reply's final event
// repeats the whole reply in one): each long string is parsed a slice at a time, one task per
// slice, so that reading it never holds the page for long. The answer is what JSON.parse gives,
// or null where JSON.parse throws.
import { safeJson } from './safe-json';

// A string literal this long (its body, in UTF-16 units) is parsed in slices of about `sliceChars`.
const longLiteral = 65_536;
const sliceChars = 1_000_000;
// A run of backslashes longer than this at a slice's end is not measured: the text is parsed whole.
const maxRun = 64;

const BACKSLASH = 92;
const LOWER_U = 117;

// Escaped quotes passed in one task while looking for a string's end.
const hopsPerTask = 100_000;

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));
const isJsonBlank = (code: number) => code === 32 || code === 9 || code === 10 || code === 13;

// The backslashes just before `at`, counted up to `limit + 1`.
function backslashesBefore(text: string, at: number, limit: number): number {
  let run = 0;
  while (run <= limit && at - run - 1 >= 0 && text.charCodeAt(at - run - 1) === BACKSLASH) run++;
  return run;
}

// Where a slice of a literal body that begins at `start` may end, at or before `at`: never inside
// an escape ("\x" is two characters, "\uXXXX" six). -1 when a long run of backslashes hides it.
function sliceEnd(text: string, start: number, at: number): number {
  for (let q = at - 1; q >= Math.max(start, at - 5); q--) {
    if (text.charCodeAt(q) !== BACKSLASH) continue;
    const run = backslashesBefore(text, q, maxRun) + 1;
    if (run > maxRun) return -1;
    // An even run ends in an escaped backslash; look further back for the escape it belongs to.
    if (run % 2 === 0) continue;
    const length = text.charCodeAt(q + 1) === LOWER_U ? 6 : 2;
    return q + length > at ? q : at;
  }
  return at;
}

// The body text.slice(start, end) of a string literal, read in slices; null when it is not valid
// JSON, undefined when it cannot be cut cheaply.
async function sliced(text: string, start: number, end: number): Promise<string | null | undefined> {
  const pieces: string[] = [];
  for (let at = start; at < end; ) {
    const cut = end - at <= sliceChars ? end : sliceEnd(text, at, at + sliceChars);
    if (cut <= at) return undefined;
    const piece = safeJson(`"${text.slice(at, cut)}"`, null);
    if (typeof piece !== 'string') return null;
    pieces.push(piece);
    at = cut;
    if (at < end) await nextTask();
  }
  return pieces.join('');
}

export async function parseInSlices(text: string): Promise<unknown> {
  // Stands in the text for each long string until the whole is parsed: no string of the text can
  // be it, for no one knows it beforehand.
  const marker = `${crypto.randomUUID()}#`;
  const longs: string[] = [];
  const skeleton: string[] = [];
  let copied = 0;
  // Outside a string, the next quote opens one; inside, the next quote not escaped closes it.
  let hops = 0;
  for (let open = text.indexOf('"'); open !== -1; ) {
    let close = text.indexOf('"', open + 1);
    while (close !== -1 && backslashesBefore(text, close, Infinity) % 2 === 1) {
      close = text.indexOf('"', close + 1);
      if (++hops % hopsPerTask === 0) await nextTask();
    }
    if (close === -1) break;
    if (close - open - 1 >= longLiteral) {
      let next = close + 1;
      while (next < text.length && isJsonBlank(text.charCodeAt(next))) next++;
      // A long name of a member is read as JSON.parse reads it.
      if (text.charCodeAt(next) === 58) return safeJson(text, null);
      const body = await sliced(text, open + 1, close);
      if (body === undefined) return safeJson(text, null);
      if (body === null) return null;
      skeleton.push(text.slice(copied, open), JSON.stringify(marker + longs.length));
      longs.push(body);
      copied = close + 1;
    }
    open = text.indexOf('"', close + 1);
  }
  if (longs.length === 0) return safeJson(text, null);
  skeleton.push(text.slice(copied));
  try {
    return JSON.parse(skeleton.join(''), (_key, value: unknown) =>
      typeof value === 'string' && value.startsWith(marker) ? longs[Number(value.slice(marker.length))] : value,
    ) as unknown;
  } catch {
    return null;
  }
}

// A text this long is parsed with `parseInSlices`, a shorter one at once.
export const longJson = 1_000_000;
