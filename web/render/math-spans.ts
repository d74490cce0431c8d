// Spans of TeX mathematics in a line of text: \( \), \[ \], $$ $$ and single dollars. The scans
// that look ahead for a closing sequence or a partner run of backticks answer from tables built
// once per text, so a text full of openers without partners costs one pass, not one per opener.
export interface MathSpan {
  inicio: number;
  fim: number;
  tex: string;
  bloco: boolean;
}

const isBlank = (ch: string | undefined) => ch !== undefined && /\s/.test(ch);
const isDigit = (ch: string | undefined) => ch !== undefined && ch >= '0' && ch <= '9';
const backtick = 96;
const backslash = 92;

// The index where `closing` starts, skipping every character escaped by a backslash.
export function closingIndex(text: string, from: number, closing: string): number {
  for (let i = from; i < text.length; i++) {
    if (text.startsWith(closing, i)) return i;
    if (text.charCodeAt(i) === backslash) i++;
  }
  return -1;
}

// `closingIndex` for one closing sequence from any index, answered from a table filled in one
// backward pass on the first question: a scan from any index walks the same positions as a scan
// from the one after it (or two after it, past a backslash).
function closingSearch(text: string, closing: string): (from: number) => number {
  let answers: Int32Array | null = null;
  return (from) => {
    if (from >= text.length) return -1;
    if (answers === null) {
      answers = new Int32Array(text.length + 2).fill(-1);
      for (let i = text.length - 1; i >= 0; i--) {
        if (text.startsWith(closing, i)) answers[i] = i;
        else answers[i] = answers[text.charCodeAt(i) === backslash ? i + 2 : i + 1];
      }
    }
    return answers[from];
  };
}

// The runs of backticks of a text: the length of the run from any backtick on, and, for a run of
// n, the next run of exactly n that starts after a given index.
export class BacktickRuns {
  private readonly runEnd: Int32Array;
  private readonly startsByLength = new Map<number, number[]>();

  constructor(text: string) {
    this.runEnd = new Int32Array(text.length);
    for (let i = text.indexOf('`'); i !== -1; i = text.indexOf('`', i)) {
      let end = i;
      while (text.charCodeAt(end) === backtick) end++;
      this.runEnd.fill(end, i, end);
      const starts = this.startsByLength.get(end - i);
      if (starts) starts.push(i);
      else this.startsByLength.set(end - i, [i]);
      i = end;
    }
  }

  // The length of the run from the backtick at `at` to the end of its run.
  lengthFrom(at: number): number {
    return this.runEnd[at] - at;
  }

  // The next whole run of exactly `count` backticks at or after `from`, which must not lie inside
  // a run; -1 when there is none.
  partner(from: number, count: number): number {
    const starts = this.startsByLength.get(count);
    if (!starts) return -1;
    let low = 0;
    let high = starts.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (starts[middle] < from) low = middle + 1;
      else high = middle;
    }
    return low < starts.length ? starts[low] : -1;
  }
}

export function mathSpans(text: string): MathSpan[] {
  const spans: MathSpan[] = [];
  if (!text.includes('$') && !text.includes('\\')) return spans;
  let ticks: BacktickRuns | null = null;
  const searches = new Map<string, (from: number) => number>();
  const closingAfter = (closing: string, from: number) => {
    let search = searches.get(closing);
    if (!search) searches.set(closing, (search = closingSearch(text, closing)));
    return search(from);
  };
  let i = 0;
  while (i < text.length) {
    const ch = text[i];
    if (ch === '`') {
      ticks ??= new BacktickRuns(text);
      const run = ticks.lengthFrom(i);
      const close = ticks.partner(i + run, run);
      i = close === -1 ? i + 1 : close + run;
    } else if (ch === '\\' && (text[i + 1] === '(' || text[i + 1] === '[')) {
      const bloco = text[i + 1] === '[';
      const end = closingAfter(bloco ? '\\]' : '\\)', i + 2);
      const tex = end === -1 ? '' : text.slice(i + 2, end).trim();
      if (tex !== '') {
        spans.push({ inicio: i, fim: end + 2, tex, bloco });
        i = end + 2;
      } else {
        i += 2;
      }
    } else if (ch === '$' && text[i + 1] === '$') {
      const end = closingAfter('$$', i + 2);
      const tex = end === -1 ? '' : text.slice(i + 2, end).trim();
      if (tex !== '') {
        spans.push({ inicio: i, fim: end + 2, tex, bloco: true });
        i = end + 2;
      } else {
        i += 2;
      }
    } else if (ch === '$') {
      // A single dollar opens mathematics only before a non-blank character, and the first
      // dollar after it (escapes skipped) closes it unless it follows a blank or comes before a
      // digit ("$5 e $10").
      const close = isBlank(text[i + 1]) || i + 1 >= text.length ? -1 : closingAfter('$', i + 1);
      if (close !== -1 && !isBlank(text[close - 1]) && !isDigit(text[close + 1])) {
        spans.push({ inicio: i, fim: close + 1, tex: text.slice(i + 1, close), bloco: false });
        i = close + 1;
      } else {
        i += 1;
      }
    } else {
      i += 1;
    }
  }
  return spans;
}

// The span that holds `index`, by binary search over spans in order; null outside them all.
export function spanHolding(spans: MathSpan[], index: number): MathSpan | null {
  let low = 0;
  let high = spans.length - 1;
  while (low <= high) {
    const middle = (low + high) >> 1;
    const span = spans[middle];
    if (index < span.inicio) high = middle - 1;
    else if (index >= span.fim) low = middle + 1;
    else return span;
  }
  return null;
}
