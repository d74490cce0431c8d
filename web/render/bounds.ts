// How much of one reply the renderer lays out at a time. A reply is shown in pieces: each piece
// may cost at most `pieceCost`, where a character costs one and what makes elements or work costs
// more (a list item, a table cell, a formula, an emphasis mark); the rest waits behind "Mostrar
// tudo", which adds one more piece. A piece also typesets a bounded number of formulas. A whole
// piece of the most element-dense text a reply can hold renders in a fraction of a second, and an
// ordinary reply, however long, fits in the first.
import { blockKind, fenceInfo, isGenerativeInfo, type BlockRecord } from './blocks';

export const pieceCost = 320_000;
// Formulas typeset in a piece, at most: each takes KaTeX a fraction of a millisecond and lays out
// some thirty elements.
export const pieceFormulas = 500;
// Formulas of one reply put in place in one task; the rest are typeset after its frame.
export const formulasAtOnce = 100;

// Per-structure bounds that no piece lifts.
export const highlightChars = 20_000; // of a code block, highlighted; the rest is plain text
export const maxTableColumns = 64; // further cells of a row show as one cell of plain text
export const maxListDepth = 16; // deeper items join the deepest list
export const maxFormulaChars = 4_000; // a longer formula shows as its TeX source

// A reasoning section is plain text in paragraphs: a piece of it holds at most this much.
export const reasoningPieceChars = 100_000;
export const reasoningPieceParagraphs = 1_000;

// How many characters of a reasoning text `pieces` pieces show.
export function reasoningShown(text: string, pieces: number): number {
  let end = Math.min(text.length, pieces * reasoningPieceChars);
  let breaks = 0;
  for (let at = text.indexOf('\n\n'); at !== -1 && at < end; at = text.indexOf('\n\n', at + 2)) {
    if (++breaks > pieces * reasoningPieceParagraphs) end = at;
  }
  return end;
}

const blockCost = 100;
const itemCost = 60;
const cellCost = 16;
const markCost = 8;
const lineCost = 4;
const codeCharCost = 2;

const charCosts = new Uint8Array(128);
for (const mark of '*_`[~<$') charCosts[mark.charCodeAt(0)] = markCost;
charCosts['|'.charCodeAt(0)] = cellCost;
const dollar = '$'.charCodeAt(0);
const backslash = 92;

// What laying out text costs, and an upper bound of the formulas in it, counted in halves: a
// formula takes two dollars ("$…$"; "$$…$$" four) or one "\(" or "\[", so however the text is
// later cut into lines, items or cells, it cannot hold more formulas than this says.
export interface Cost {
  cost: number;
  halfFormulas: number;
}

// How a block's lines are costed: as code, and whether their formulas count (a generative block's
// body is code, but its text fields may hold formulas).
interface Reading {
  code: boolean;
  formulas: boolean;
}

function readingOf(record: BlockRecord): Reading {
  if (blockKind(record) !== 'fence') return { code: false, formulas: true };
  const feed = record.source.indexOf('\n');
  return { code: true, formulas: isGenerativeInfo(fenceInfo(feed === -1 ? record.source : record.source.slice(0, feed))) };
}

// The cost of a line of a block read as `reading`, and how many of its characters fit in `budget`
// (all of them when it never runs out).
function lineCostOf(line: string, { code, formulas }: Reading, budget?: Cost): Cost & { fits: number } {
  let cost = 0;
  let halfFormulas = 0;
  for (let i = 0; i < line.length; i++) {
    const ch = line.charCodeAt(i);
    // Code is set in lines that never wrap, highlighted: laying it out costs more than prose.
    cost += code ? codeCharCost : 1;
    if (formulas && ch < 128) {
      if (!code) cost += charCosts[ch];
      if (ch === dollar) halfFormulas += 1;
      else if (ch === backslash) {
        const next = line[i + 1];
        if (next === '(' || next === '[') halfFormulas += 2;
      }
    }
    if (budget && (cost > budget.cost || halfFormulas > budget.halfFormulas)) return { cost, halfFormulas, fits: i };
  }
  return { cost, halfFormulas, fits: line.length };
}

const isItemLine = (line: string) => /^\s*(?:[-*+]|\d+[.)])\s/.test(line);

// The cost of each line of a block, kept per block record: a settled block is never costed again.
const costsOf = new WeakMap<BlockRecord, { lines: string[]; costs: Cost[]; total: Cost }>();

function lineCosts(record: BlockRecord) {
  let known = costsOf.get(record);
  if (!known) {
    const kind = blockKind(record);
    const reading = readingOf(record);
    const lines = record.source.split('\n');
    const total = { cost: 0, halfFormulas: 0 };
    const costs = lines.map((line) => {
      const { cost, halfFormulas } = lineCostOf(line, reading);
      const extra = lineCost + (kind === 'list' && isItemLine(line) ? itemCost : 0);
      total.cost += cost + extra;
      total.halfFormulas += halfFormulas;
      return { cost: cost + extra, halfFormulas };
    });
    // A block is an element of its own, with its own component: it costs as much as some text.
    costs[0].cost += blockCost;
    total.cost += blockCost;
    // Display maths is one formula, whatever its delimiters hold.
    if (kind === 'maths') {
      for (const line of costs) line.halfFormulas = 0;
      costs[0].halfFormulas = total.halfFormulas = 2;
    }
    known = { lines, costs, total };
    costsOf.set(record, known);
  }
  return known;
}

const fits = (cost: Cost, budget: Cost) => cost.cost <= budget.cost && cost.halfFormulas <= budget.halfFormulas;
const spend = (budget: Cost, cost: Cost) => {
  budget.cost -= cost.cost;
  budget.halfFormulas -= cost.halfFormulas;
};

// The first part of a block that fits in `budget`: its whole lines that fit and the beginning of
// the next; null when not even a character of it fits, or for display maths, which is never cut.
// A cut fence keeps its whole source in `whole`, so that its copy button copies all its code.
export function cutBlock(record: BlockRecord, budget: Cost): BlockRecord | null {
  if (record.mat) return null;
  const { lines, costs } = lineCosts(record);
  const reading = readingOf(record);
  const left = { ...budget };
  const kept: string[] = [];
  for (let i = 0; i < lines.length; i++) {
    if (fits(costs[i], left)) {
      kept.push(lines[i]);
      spend(left, costs[i]);
      continue;
    }
    const part = lineCostOf(lines[i], reading, left).fits;
    if (part > 0) kept.push(lines[i].slice(0, part));
    break;
  }
  if (kept.length === 0) return null;
  const source = kept.join('\n');
  return reading.code ? { source, whole: record.source } : { source };
}

// The blocks of a reply that fit in `pieces` pieces, in their groups; the block that does not fit
// whole is cut (see `cutBlock`), and everything after it left out. `cut` tells whether anything was.
export function fitBlocks(groups: BlockRecord[][], pieces: number): { groups: BlockRecord[][]; cut: boolean } {
  const left = { cost: pieces * pieceCost, halfFormulas: 2 * pieces * pieceFormulas };
  for (let g = 0; g < groups.length; g++) {
    const blocks = groups[g];
    for (let b = 0; b < blocks.length; b++) {
      const { total } = lineCosts(blocks[b]);
      if (fits(total, left)) {
        spend(left, total);
        continue;
      }
      const part = cutBlock(blocks[b], left);
      const kept = part ? [...blocks.slice(0, b), part] : blocks.slice(0, b);
      return { groups: [...groups.slice(0, g), ...(kept.length > 0 ? [kept] : [])], cut: true };
    }
  }
  return { groups, cut: false };
}
