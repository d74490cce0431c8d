// Spans of TeX mathematics in a line of text: \( \), \[ \], $$ $$ and single dollars.
export interface MathSpan {
  inicio: number;
  fim: number;
  tex: string;
  bloco: boolean;
}

const isBlank = (ch: string | undefined) => ch !== undefined && /\s/.test(ch);
const isDigit = (ch: string | undefined) => ch !== undefined && ch >= '0' && ch <= '9';

// The index where `closing` starts, skipping every character escaped by a backslash.
export function closingIndex(text: string, from: number, closing: string): number {
  for (let i = from; i < text.length; i++) {
    if (text.startsWith(closing, i)) return i;
    if (text[i] === '\\') i++;
  }
  return -1;
}

// The next run of exactly `count` backticks at or after `from`.
export function backtickRun(text: string, from: number, count: number): number {
  let i = from;
  while (i < text.length) {
    if (text[i] !== '`') {
      i++;
      continue;
    }
    let end = i;
    while (text[end] === '`') end++;
    if (end - i === count) return i;
    i = end;
  }
  return -1;
}

export function mathSpans(text: string): MathSpan[] {
  const spans: MathSpan[] = [];
  if (!text.includes('$') && !text.includes('\\')) return spans;
  let i = 0;
  while (i < text.length) {
    const ch = text[i];
    if (ch === '`') {
      let run = 1;
      while (text[i + run] === '`') run++;
      const close = backtickRun(text, i + run, run);
      i = close === -1 ? i + 1 : close + run;
    } else if (ch === '\\' && (text[i + 1] === '(' || text[i + 1] === '[')) {
      const bloco = text[i + 1] === '[';
      const end = closingIndex(text, i + 2, bloco ? '\\]' : '\\)');
      const tex = end === -1 ? '' : text.slice(i + 2, end).trim();
      if (tex !== '') {
        spans.push({ inicio: i, fim: end + 2, tex, bloco });
        i = end + 2;
      } else {
        i += 2;
      }
    } else if (ch === '$' && text[i + 1] === '$') {
      const end = closingIndex(text, i + 2, '$$');
      const tex = end === -1 ? '' : text.slice(i + 2, end).trim();
      if (tex !== '') {
        spans.push({ inicio: i, fim: end + 2, tex, bloco: true });
        i = end + 2;
      } else {
        i += 2;
      }
    } else if (ch === '$') {
      const close = inlineDollarClose(text, i);
      if (close !== -1) {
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

// A single dollar opens mathematics only before a non-blank character, and the first dollar
// after it closes it unless it follows a blank or comes before a digit ("$5 e $10").
function inlineDollarClose(text: string, open: number): number {
  const first = text[open + 1];
  if (first === undefined || isBlank(first)) return -1;
  for (let j = open + 1; j < text.length; j++) {
    if (text[j] === '\\') {
      j++;
      continue;
    }
    if (text[j] === '$') return isBlank(text[j - 1]) || isDigit(text[j + 1]) ? -1 : j;
  }
  return -1;
}
