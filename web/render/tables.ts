// Pipe tables: rows of cells, an optional header with column alignments, and the plain label of
// each header cell that the stacked form shows beside its body cells.
import { forwardSearch } from './forward-search';
import { mathSpans } from './math-spans';

export type Alignment = 'left' | 'center' | 'right' | undefined;

export interface TableModel {
  header: string[] | null;
  alignments: Alignment[];
  body: string[][];
  columns: number;
  stacked: boolean;
}

function cellsOf(line: string): string[] {
  let row = line.trim();
  if (row.startsWith('|')) row = row.slice(1);
  if (row.endsWith('|')) row = row.slice(0, -1);
  return row.split(/(?<!\\)\|/).map((cell) => cell.replaceAll('\\|', '|').trim());
}

const isDelimiterCell = (cell: string) => /^:?-{2,}:?$/.test(cell.replace(/\s/g, ''));

function alignmentOf(cell: string): Alignment {
  const spec = cell.replace(/\s/g, '');
  const left = spec.startsWith(':');
  const right = spec.endsWith(':');
  if (left && right) return 'center';
  if (right) return 'right';
  if (left) return 'left';
  return undefined;
}

export function parseTable(source: string): TableModel {
  const rows = source.split('\n').map(cellsOf);
  const delimiter = rows[1];
  const hasHeader = rows.length >= 2 && delimiter.length > 0 && delimiter.every(isDelimiterCell);
  const header = hasHeader ? rows[0] : null;
  const body = hasHeader ? rows.slice(2) : rows;
  // A loop, not Math.max over spread rows: a table of many rows would pass too many arguments.
  const columns = header ? header.length : rows.reduce((most, row) => Math.max(most, row.length), 0);
  const stacked = columns >= 4 || (columns >= 2 && body.some((row) => row.some((cell) => cell.length > 60)));
  return { header, alignments: hasHeader ? delimiter.map(alignmentOf) : [], body, columns, stacked };
}

// Every "[label](address)" as its label, left to right as a global replace of
// /\[([^\]]*)\]\([^)]*\)/ would, with forward searches for the "]" and the ")" so that brackets
// without partners cost one pass.
function linkLabels(text: string): string {
  const closeBracket = forwardSearch((from) => text.indexOf(']', from));
  const closeParen = forwardSearch((from) => text.indexOf(')', from));
  let out = '';
  let copied = 0;
  for (let open = text.indexOf('['); open !== -1; open = text.indexOf('[', open + 1)) {
    const close = closeBracket(open + 1);
    if (close === -1 || text[close + 1] !== '(') continue;
    const end = closeParen(close + 2);
    if (end === -1) continue;
    out += text.slice(copied, open) + text.slice(open + 1, close);
    copied = end + 1;
    open = end;
  }
  return out + text.slice(copied);
}

// The text a header cell reads as, without markdown: maths as its TeX, no code backticks, no
// emphasis markers, links as their label.
export function plainLabel(text: string): string {
  let plain = '';
  let copied = 0;
  for (const span of mathSpans(text)) {
    plain += text.slice(copied, span.inicio) + span.tex;
    copied = span.fim;
  }
  plain += text.slice(copied);
  return linkLabels(
    plain
      .replaceAll('`', '')
      .replace(/\*\*|__|~~/g, '')
      .replace(/\*(\S(?:[^*]*?\S)?)\*/g, '$1')
      .replace(/(^|[^\p{L}\p{N}_])_(\S(?:[^_]*?\S)?)_(?![\p{L}\p{N}_])/gu, '$1$2'),
  ).trim();
}
