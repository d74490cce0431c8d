// Splitting a message's text into block records, the unit of rendering. The grammar is built for
// text that arrives a few characters at a time: a block at the end of a streaming text may be
// incomplete (an open fence, display mathematics still missing its closing delimiter).
import { closingIndex } from './math-spans';

export interface BlockRecord {
  source: string;
  // Display mathematics only: complete, or still waiting for its closing delimiter.
  mat?: 'fechada' | 'aberta';
  // A fence shown only in part: its whole source, or, when it runs past the text laid out, where
  // it starts in the whole text (see bounds.ts). Its copy button copies all its code.
  whole?: string;
  from?: number;
}

export const isFenceLine = (line: string) => /^\s*```/.test(line);
export const isHeadingLine = (line: string) => /^#{1,6}\s/.test(line);
export const isThematicBreak = (line: string) => /^\s*(?:-{3,}|\*{3,}|_{3,})\s*$/.test(line);
export const isListItemLine = (line: string) => /^\s*(?:[-*+]|\d+[.)])\s/.test(line) && !isThematicBreak(line);
const isContinuationLine = (line: string) => /^\s{2,}\S/.test(line) && !isFenceLine(line);
const isQuoteLine = (line: string) => /^\s*>/.test(line);
const isTableLine = (line: string) => /^\s*\|/.test(line);
const isBlank = (line: string) => /^\s*$/.test(line);

// A fenced block's parts: its info string, whether its closing line has arrived, and its body.
export const fenceInfo = (firstLine: string) => firstLine.trimStart().replace(/^`+/, '').trim();

// Whether a fence's info string hands its body to the generative blocks.
export const isGenerativeInfo = (info: string) => info.toLowerCase() === 'vebo-ui';

export function fenceParts(source: string): { info: string; closed: boolean; body: string } {
  const lines = source.split('\n');
  const info = fenceInfo(lines[0]);
  const closed = lines.length > 1 && isFenceLine(lines[lines.length - 1]);
  return { info, closed, body: lines.slice(1, closed ? -1 : undefined).join('\n') };
}

// The source of the fence that opens at `from` in `text`: up to and including its closing line,
// or to the end of the text.
export function fenceSourceFrom(text: string, from: number): string {
  const opening = text.indexOf('\n', from);
  if (opening === -1) return text.slice(from);
  const closing = /\n[^\S\n]*```/g;
  closing.lastIndex = opening;
  const found = closing.exec(text);
  if (!found) return text.slice(from);
  const end = text.indexOf('\n', found.index + 1);
  return text.slice(from, end === -1 ? text.length : end);
}

export type BlockKind = 'maths' | 'fence' | 'heading' | 'rule' | 'list' | 'quote' | 'table' | 'paragraph';

// What a block renders as, read from its first line.
export function blockKind({ source, mat }: BlockRecord): BlockKind {
  if (mat) return 'maths';
  const feed = source.indexOf('\n');
  const first = feed === -1 ? source : source.slice(0, feed);
  if (isFenceLine(first)) return 'fence';
  if (isHeadingLine(first)) return 'heading';
  if (isThematicBreak(first)) return 'rule';
  if (isListItemLine(first)) return 'list';
  if (isQuoteLine(first)) return 'quote';
  if (isTableLine(first)) return 'table';
  return 'paragraph';
}

// The TeX between the delimiters of a display block given as its lines.
export function displayTex(source: string): string {
  const trimmed = source.trim();
  const closing = trimmed.startsWith('$$') ? '$$' : '\\]';
  let tex = trimmed.slice(2);
  if (tex.endsWith(closing)) tex = tex.slice(0, -closing.length);
  return tex.trim();
}

type DisplayMath = { fim: number; fechado: boolean } | null;

// Finds display-mathematics blocks of whole lines ("$$ … $$" or "\[ … \]") in one list of lines.
// The look-ahead past the first line stops at the first line that is blank or holds the closing
// delimiter; for each delimiter that line is known for every index after one backward pass, so
// asking at every line of a long text costs one pass, not one per line.
interface DisplayMathFinder {
  (index: number, streaming: boolean): DisplayMath;
  // The furthest line any question so far has read.
  furthest(): number;
}

function displayMathFinder(lines: string[]): DisplayMathFinder {
  const stops = new Map<string, Int32Array>();
  let furthest = -1;
  const read = (line: number) => (furthest = Math.max(furthest, line));
  // The first line at or after each index that is blank or holds `closing`; -1 when none.
  const stopsFor = (closing: string) => {
    let next = stops.get(closing);
    if (!next) {
      next = new Int32Array(lines.length + 1).fill(-1);
      for (let j = lines.length - 1; j >= 0; j--) {
        next[j] = isBlank(lines[j]) || closingIndex(lines[j], 0, closing) !== -1 ? j : next[j + 1];
      }
      stops.set(closing, next);
    }
    return next;
  };

  const find = (index: number, streaming: boolean): DisplayMath => {
    read(index);
    const first = lines[index];
    const lead = first.length - first.trimStart().length;
    const opening = first.slice(lead, lead + 2);
    if (opening !== '$$' && opening !== '\\[') return null;
    const closing = opening === '$$' ? '$$' : '\\]';
    let j = index;
    let at = closingIndex(first, lead + 2, closing);
    if (at === -1) {
      j = index + 1 < lines.length ? stopsFor(closing)[index + 1] : -1;
      read(j === -1 ? lines.length - 1 : j);
      if (j === -1) return streaming ? { fim: lines.length, fechado: false } : null;
      if (isBlank(lines[j])) return null;
      at = closingIndex(lines[j], 0, closing);
    }
    if (!isBlank(lines[j].slice(at + closing.length))) return null;
    const tex = displayTex(lines.slice(index, j + 1).join('\n'));
    return tex === '' ? null : { fim: j + 1, fechado: true };
  };
  return Object.assign(find, { furthest: () => furthest });
}

// A display-mathematics block of whole lines starting at line `index`.
export function findDisplayMath(lines: string[], index: number, streaming: boolean): DisplayMath {
  return displayMathFinder(lines)(index, streaming);
}

function opensOtherBlock(line: string): boolean {
  return (
    isFenceLine(line) ||
    isHeadingLine(line) ||
    isThematicBreak(line) ||
    isListItemLine(line) ||
    isQuoteLine(line) ||
    isTableLine(line)
  );
}

// A block record with the lines it spans and the furthest line read to decide it: a block whose
// decision read only whole lines (not the last, still growing, line of a streaming text) stays
// the same whatever text arrives after.
export interface PlacedBlock {
  record: BlockRecord;
  end: number;
  reach: number;
}

export function splitBlocks(text: string, streaming: boolean): BlockRecord[] {
  return splitLines(text.split('\n'), streaming).map((block) => block.record);
}

export function splitLines(lines: string[], streaming: boolean): PlacedBlock[] {
  const displayMath = displayMathFinder(lines);
  const blocks: PlacedBlock[] = [];
  const take = (from: number, to: number, mat?: BlockRecord['mat']) => {
    const source = lines.slice(from, to).join('\n');
    const reach = Math.max(Math.min(to, lines.length - 1), displayMath.furthest());
    blocks.push({ record: mat ? { source, mat } : { source }, end: to, reach });
    return to;
  };

  let i = 0;
  while (i < lines.length) {
    const line = lines[i];
    if (isFenceLine(line)) {
      let end = i + 1;
      while (end < lines.length && !isFenceLine(lines[end])) end++;
      i = take(i, Math.min(end + 1, lines.length));
      continue;
    }
    const math = displayMath(i, streaming);
    if (math) {
      i = take(i, math.fim, math.fechado ? 'fechada' : 'aberta');
      continue;
    }
    if (isHeadingLine(line) || isThematicBreak(line)) {
      i = take(i, i + 1);
      continue;
    }
    if (isListItemLine(line)) {
      let end = i + 1;
      while (end < lines.length && (isListItemLine(lines[end]) || isContinuationLine(lines[end]))) end++;
      i = take(i, end);
      continue;
    }
    const sameKind = isQuoteLine(line) ? isQuoteLine : isTableLine(line) ? isTableLine : null;
    if (sameKind) {
      let end = i + 1;
      while (end < lines.length && sameKind(lines[end])) end++;
      i = take(i, end);
      continue;
    }
    if (isBlank(line)) {
      i++;
      continue;
    }
    let end = i + 1;
    while (
      end < lines.length &&
      !isBlank(lines[end]) &&
      !opensOtherBlock(lines[end]) &&
      !displayMath(end, streaming)
    ) {
      end++;
    }
    i = take(i, end);
  }
  return blocks;
}
