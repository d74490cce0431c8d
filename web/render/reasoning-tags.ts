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

export class CodeScan {
  private states: Uint8Array | null;
  private known = 1;

  constructor(
    private text: string,
    states?: Uint8Array | null,
  ) {
    this.states = states && states.length >= text.length + 1 ? states : null;
  }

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

  // The scan of `text`, which begins with the first `keep` characters of this one: the states up
  // to there stay.
  continuedAs(text: string, keep: number): CodeScan {
    const scan = new CodeScan(text, this.states);
    scan.known = scan.states ? Math.min(this.known, keep + 1) : 1;
    return scan;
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

  const gather = (piece: string) => {
    if (piece.trim() === '') return;
    reasoning = reasoning.trim() === '' ? piece.trim() : `${reasoning.trimEnd()}\n\n${piece.trim()}`;
  };

  // Each block found is cut out and the search starts again; the text before the block is
  // unchanged, so the search goes on from just before it (a tag may form across the cut) and
  // the scan keeps its states up to it.
  let scan = new CodeScan(rest);
  for (let open = scan.indexOutside(OPEN, 0); open !== -1; ) {
    changed = true;
    const close = rest.indexOf(CLOSE, open + OPEN.length);
    if (close === -1) {
      gather(rest.slice(open + OPEN.length));
      rest = rest.slice(0, open);
      break;
    }
    gather(rest.slice(open + OPEN.length, close));
    rest = rest.slice(0, open) + rest.slice(close + CLOSE.length);
    scan = scan.continuedAs(rest, open);
    open = scan.indexOutside(OPEN, Math.max(0, open - OPEN.length + 1));
  }

  const lastClose = scan.continuedAs(rest, rest.length).lastIndexOutside(CLOSE);
  if (lastClose !== -1) {
    gather(rest.slice(0, lastClose).replaceAll(CLOSE, '\n\n'));
    rest = rest.slice(lastClose + CLOSE.length);
    changed = true;
  }

  if (!changed) return unchanged;
  return { texto: `${OPEN}${reasoning}${CLOSE}\n\n${rest.trimStart()}`, corrigido: true };
}

export function stripThinking(text: string): string {
  if (!text.includes(OPEN)) return text;
  let result = text;
  for (let open = result.indexOf(OPEN); open !== -1; open = result.indexOf(OPEN, open)) {
    const close = result.indexOf(CLOSE, open + OPEN.length);
    if (close === -1) {
      result = result.slice(0, open);
      break;
    }
    result = result.slice(0, open) + result.slice(close + CLOSE.length);
  }
  return result.trim();
}
