// Reasoning tags in a reply's text (<think>…</think>), found only outside code.
const OPEN = '<think>';
const CLOSE = '</think>';

// Whether each index of a text lies inside code, read in one forward walk and kept, filled only as
// far as a question needs. An index is inside a fenced block when an odd number of the lines
// before it (its own line up to it included) begin, after white space, with three backticks;
// otherwise inside an inline span when its line up to it, without its runs of three backticks,
// holds an odd number of backticks. The walk keeps, per index, the state it reached there, so
// that a text which loses a stretch after some index can go on from the state at that index.
const LEAD = 0; // only white space so far on this line
const TICKS1 = 1; // then one backtick
const TICKS2 = 2; // then two
const FENCE = 3; // the line so far begins with a fence
const OTHER = 4;

const FENCE_ODD = 8; // an odd number of whole lines before this one are fences
const TICKS_ODD = 16; // the backtick runs already closed on this line leave an odd count
const RUN_SHIFT = 5; // the open run's length modulo three, in two bits

const isWhiteCode = (code: number) => /\s/.test(String.fromCharCode(code));

function nextState(state: number, code: number): number {
  let mode = state & 7;
  let fences = state & FENCE_ODD;
  let closed = state & TICKS_ODD;
  let run = (state >> RUN_SHIFT) & 3;
  if (code === 10) return mode === FENCE ? fences ^ FENCE_ODD : fences;
  if (code === 96) {
    run = (run + 1) % 3;
    if (mode === LEAD) mode = TICKS1;
    else if (mode === TICKS1) mode = TICKS2;
    else if (mode === TICKS2) mode = FENCE;
  } else {
    if (run === 1) closed ^= TICKS_ODD;
    run = 0;
    if (mode === TICKS1 || mode === TICKS2 || (mode === LEAD && !isWhiteCode(code))) mode = OTHER;
  }
  return mode | fences | closed | (run << RUN_SHIFT);
}

function stateIsInside(state: number): boolean {
  const fences = (state & FENCE_ODD ? 1 : 0) + ((state & 7) === FENCE ? 1 : 0);
  if (fences % 2 === 1) return true;
  const ticks = (state & TICKS_ODD ? 1 : 0) + (((state >> RUN_SHIFT) & 3) === 1 ? 1 : 0);
  return ticks % 2 === 1;
}

class CodeScan {
  private states: Uint8Array | null = null;
  private known = 1;

  constructor(private text: string) {}

  inside(index: number): boolean {
    const { text } = this;
    // Allocated on the first question: a text without any tag asks none.
    if (this.states === null) {
      this.states = new Uint8Array(text.length + 1);
      this.known = 1;
    }
    const states = this.states;
    for (let i = this.known; i <= index; i++) states[i] = nextState(states[i - 1], text.charCodeAt(i - 1));
    this.known = Math.max(this.known, index + 1);
    return stateIsInside(states[index]);
  }

  indexOutside(needle: string, start: number): number {
    let index = this.text.indexOf(needle, start);
    while (index !== -1 && this.inside(index)) index = this.text.indexOf(needle, index + 1);
    return index;
  }

  lastIndexOutside(needle: string): number {
    let index = this.text.lastIndexOf(needle);
    while (index !== -1 && this.inside(index)) index = index === 0 ? -1 : this.text.lastIndexOf(needle, index - 1);
    return index;
  }
}

// Whether `index` lies inside a fenced code block or an inline code span.
export function insideCode(text: string, index: number): boolean {
  return new CodeScan(text).inside(index);
}

export function indexOutsideCode(text: string, needle: string, start: number): number {
  return new CodeScan(text).indexOutside(needle, start);
}

export function lastIndexOutsideCode(text: string, needle: string): number {
  return new CodeScan(text).lastIndexOutside(needle);
}

// Moves every piece of reasoning into one leading block, so the renderer can show it apart.
export function normaliseThinking(text: string): { texto: string; corrigido: boolean } {
  const unchanged = { texto: text, corrigido: false };
  // Still writing its first reasoning block (or has none): nothing to move.
  if (!text.includes(CLOSE) && text.indexOf(OPEN, 1) === -1) return unchanged;

  let reasoning = '';
  let rest: string;
  let changed = false;
  if (text.startsWith(OPEN)) {
    const close = text.indexOf(CLOSE);
    if (close === -1) return unchanged;
    reasoning = text.slice(OPEN.length, close);
    rest = text.slice(close + CLOSE.length);
  } else {
    const scan = new CodeScan(text);
    const open = scan.indexOutside(OPEN, 0);
    const close = scan.indexOutside(CLOSE, 0);
    if (close !== -1 && (open === -1 || close < open)) {
      // The model began with reasoning and left out the opening tag.
      reasoning = text.slice(0, close);
      rest = text.slice(close + CLOSE.length);
      changed = true;
    } else {
      rest = text;
    }
  }

  // Gathered pieces join the reasoning with blank lines between them, in one go at the end.
  const gathered: string[] = [];
  const gather = (piece: string) => {
    if (piece.trim() !== '') gathered.push(piece.trim());
  };

  const cut = withoutLaterBlocks(rest, gather);
  rest = cut.rest;
  changed ||= cut.changed;

  const lastClose = new CodeScan(rest).lastIndexOutside(CLOSE);
  if (lastClose !== -1) {
    gather(rest.slice(0, lastClose).replaceAll(CLOSE, '\n\n'));
    rest = rest.slice(lastClose + CLOSE.length);
    changed = true;
  }
  if (gathered.length > 0) reasoning = [...(reasoning.trim() === '' ? [] : [reasoning.trimEnd()]), ...gathered].join('\n\n');

  if (!changed) return unchanged;
  return { texto: `${OPEN}${reasoning}${CLOSE}\n\n${rest.trimStart()}`, corrigido: true };
}

// Takes every block from an opening tag outside code to the next closing tag (or to the end) out
// of `source`, gathering what each holds, as if each were cut out and the search began again from
// the start: the text before a cut does not change, so the search goes on from the cut, looking
// also for a tag that the cut formed across it, and the code state of the kept text is carried
// along. One pass, however many blocks there are.
function withoutLaterBlocks(source: string, gather: (piece: string) => void): { rest: string; changed: boolean } {
  if (!source.includes(OPEN)) return { rest: source, changed: false };
  // The code state before each character of the kept text followed by the rest of `source`.
  const states = new Uint8Array(source.length + 1);
  const kept: string[] = [];
  let keptLength = 0;
  let at = 0; // the next character of `source` not yet kept or dropped
  let changed = false;

  const keep = (to: number) => {
    for (let i = at; i < to; i++) states[keptLength + i - at + 1] = nextState(states[keptLength + i - at], source.charCodeAt(i));
    if (to > at) kept.push(source.slice(at, to));
    keptLength += to - at;
    at = to;
  };
  const unkeep = (count: number) => {
    keptLength -= count;
    for (let left = count; left > 0; ) {
      const last = kept.pop()!;
      if (last.length > left) kept.push(last.slice(0, last.length - left));
      left -= Math.min(left, last.length);
    }
  };
  const keptTail = (length: number) => {
    let tail = '';
    for (let i = kept.length - 1; i >= 0 && tail.length < length; i--) tail = kept[i] + tail;
    return tail.slice(-length);
  };

  for (;;) {
    let open = -1; // in the kept text followed by the rest of `source`
    const tail = keptTail(OPEN.length - 1);
    const joint = tail + source.slice(at, at + OPEN.length - 1);
    for (let k = 0; k < tail.length && open === -1; k++) {
      const index = keptLength - tail.length + k;
      if (joint.startsWith(OPEN, k) && !stateIsInside(states[index])) open = index;
    }
    for (let found = source.indexOf(OPEN, at); open === -1 && found !== -1; found = source.indexOf(OPEN, found + 1)) {
      keep(found);
      if (!stateIsInside(states[keptLength])) open = keptLength;
    }
    if (open === -1) break;
    changed = true;
    const inside = at + open + OPEN.length - keptLength;
    unkeep(keptLength - open);
    const close = source.indexOf(CLOSE, inside);
    if (close === -1) {
      gather(source.slice(inside));
      return { rest: kept.join(''), changed };
    }
    gather(source.slice(inside, close));
    at = close + CLOSE.length;
  }
  return { rest: kept.join('') + source.slice(at), changed };
}

export function stripThinking(text: string): string {
  if (!text.includes(OPEN)) return text;
  // Each block is cut out and the search goes on after the cut, so the kept stretches are
  // joined once at the end.
  const kept: string[] = [];
  let copied = 0;
  for (let open = text.indexOf(OPEN); open !== -1; ) {
    kept.push(text.slice(copied, open));
    const close = text.indexOf(CLOSE, open + OPEN.length);
    copied = close === -1 ? text.length : close + CLOSE.length;
    open = close === -1 ? -1 : text.indexOf(OPEN, copied);
  }
  kept.push(text.slice(copied));
  return kept.join('').trim();
}
