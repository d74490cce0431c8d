// Line comparison of a file before and after a change, grouped in blocks with three lines of
// context; the change previews, the list of changes and the approval detail read it.
import { sharedLines } from './shared-lines';

export type LineKind = 'contexto' | 'removida' | 'adicionada';

export interface DiffLine {
  tipo: LineKind;
  texto: string;
  antes?: number;
  depois?: number;
}

export interface DiffBlock {
  inicioAntes: number;
  inicioDepois: number;
  linhas: DiffLine[];
}

export interface LineDiff {
  blocos: DiffBlock[];
  adicionadas: number;
  removidas: number;
  truncado: boolean;
  semAlteracoes: boolean;
}

const contextLines = 3;
// Each side's changed middle is matched line by line only up to this many lines.
const maxMatchedLines = 1200;

function splitLines(text: string): string[] {
  if (text === '') return [];
  return (text.endsWith('\n') ? text.slice(0, -1) : text).split('\n');
}

// A side's lines with a hash of each, so that most comparisons of the whole table look at two
// numbers; equal hashes still compare the texts.
interface HashedLines {
  text: string[];
  hash: Int32Array;
}

function hashed(text: string[]): HashedLines {
  const hash = new Int32Array(text.length);
  for (let k = 0; k < text.length; k++) {
    const line = text[k];
    let h = line.length;
    for (let c = 0; c < line.length; c++) h = Math.imul(h ^ line.charCodeAt(c), 0x01000193);
    hash[k] = h;
  }
  return { text, hash };
}

// The steps of the longest-common-subsequence walk over the two middles: 0 keeps a line of both,
// 1 removes a line before, 2 adds a line after, or null when the middles share no line (then every
// old line goes before every new one). Equal lines are kept at once; otherwise a line is removed
// when that keeps at least as long a common subsequence as adding would (removal first on a tie).
function matchSteps(before: string[], after: string[]): Uint8Array | null {
  const reach = backwardReach(before, after, editLimit);
  if (reach) return greedyWalk(before, after, reach);
  if (!sharesALine(before, after)) return null;
  return tableWalk(hashed(before), hashed(after));
}

function sharesALine(before: string[], after: string[]): boolean {
  const seen = new Set(before);
  return after.some((line) => seen.has(line));
}

// Up to this many removed and added lines the walk is led by a search along diagonals; beyond,
// by the whole table of common-subsequence lengths.
const editLimit = 256;

// The distance of a point (i, j) is the number of lines removed and added by the best way from it
// to the end, E(i, j) = (m - i) + (n - j) - 2 lcs(i, j); it never grows along a diagonal. For every
// d up to the distance D of the start, reach[d] holds, per diagonal k = i - j within d of the end's
// diagonal, the least i whose distance is at most d (the greedy backward search: each step removes
// or adds one line, then follows equal lines backwards). Null when D is above the limit.
function backwardReach(a: string[], b: string[], limit: number): Int32Array[] | null {
  const m = a.length;
  const n = b.length;
  const end = m - n;
  const unreachable = 0x3fffffff;
  const reach: Int32Array[] = [];
  for (let d = 0; d <= limit; d++) {
    const row = new Int32Array(2 * d + 1);
    const previous = reach[d - 1];
    for (let k = end - d; k <= end + d; k += 2) {
      let x: number;
      if (d === 0) x = m;
      else {
        // Removing a[x - 1] comes from diagonal k + 1; adding b[y - 1] from diagonal k - 1.
        const fromAbove = k + 1 <= end + d - 1 ? previous[k + 1 - end + d - 1] : unreachable;
        const fromBelow = k - 1 >= end - d + 1 ? previous[k - 1 - end + d - 1] : unreachable;
        const removing = fromAbove !== unreachable && fromAbove >= 1 ? fromAbove - 1 : unreachable;
        const adding = fromBelow !== unreachable && fromBelow - (k - 1) >= 1 ? fromBelow : unreachable;
        x = Math.min(removing, adding);
      }
      if (x !== unreachable) {
        let y = x - k;
        while (x > 0 && y > 0 && a[x - 1] === b[y - 1]) {
          x--;
          y--;
        }
        if (x === 0 && y === 0) {
          row[k - end + d] = 0;
          reach.push(row);
          return reach;
        }
      }
      row[k - end + d] = x;
    }
    reach.push(row);
  }
  return null;
}

// The walk from the start along a best path, whose distance e falls by one at every removed or
// added line: at two different lines, removing keeps to a best path exactly when the point below
// has distance e - 1, which reach tells directly.
function greedyWalk(a: string[], b: string[], reach: Int32Array[]): Uint8Array {
  const m = a.length;
  const n = b.length;
  const end = m - n;
  const steps = new Uint8Array(m + n);
  let count = 0;
  let e = reach.length - 1;
  let i = 0;
  let j = 0;
  while (i < m && j < n) {
    if (a[i] === b[j]) {
      steps[count++] = 0;
      i++;
      j++;
      continue;
    }
    const k = i + 1 - j;
    const d = e - 1;
    const removes = d >= 0 && k >= end - d && k <= end + d && reach[d][k - end + d] <= i + 1;
    if (removes) i++;
    else j++;
    steps[count++] = removes ? 1 : 2;
    e--;
  }
  while (i++ < m) steps[count++] = 1;
  while (j++ < n) steps[count++] = 2;
  return steps.subarray(0, count);
}

// The same walk over the whole table of common-subsequence lengths, for large changes.
function tableWalk(a: HashedLines, b: HashedLines): Uint8Array {
  const same = (i: number, j: number) => a.hash[i] === b.hash[j] && a.text[i] === b.text[j];
  const m = a.hash.length;
  const n = b.hash.length;
  const width = n + 1;
  const table = new Int32Array((m + 1) * width);
  for (let i = m - 1; i >= 0; i--) {
    const row = i * width;
    for (let j = n - 1; j >= 0; j--) {
      const cell = row + j;
      if (same(i, j)) table[cell] = table[cell + width + 1] + 1;
      else {
        const down = table[cell + width];
        const right = table[cell + 1];
        table[cell] = down >= right ? down : right;
      }
    }
  }
  const steps = new Uint8Array(m + n);
  let count = 0;
  let i = 0;
  let j = 0;
  while (i < m && j < n) {
    if (same(i, j)) {
      steps[count++] = 0;
      i++;
      j++;
    } else if (table[(i + 1) * width + j] >= table[i * width + j + 1]) {
      steps[count++] = 1;
      i++;
    } else {
      steps[count++] = 2;
      j++;
    }
  }
  while (i++ < m) steps[count++] = 1;
  while (j++ < n) steps[count++] = 2;
  return steps.subarray(0, count);
}

function blocksOf(lines: DiffLine[]): DiffBlock[] {
  const ranges: [number, number][] = [];
  for (let p = 0; p < lines.length; p++) {
    if (lines[p].tipo === 'contexto') continue;
    const start = Math.max(0, p - contextLines);
    const end = Math.min(lines.length - 1, p + contextLines);
    const last = ranges[ranges.length - 1];
    if (last && start <= last[1] + 1) last[1] = end;
    else ranges.push([start, end]);
  }
  return ranges.map(([start, end]) => {
    const linhas = lines.slice(start, end + 1);
    return {
      inicioAntes: linhas.find((line) => line.antes !== undefined)?.antes ?? 1,
      inicioDepois: linhas.find((line) => line.depois !== undefined)?.depois ?? 1,
      linhas,
    };
  });
}

// `from` counts the file's lines before the two texts, when they are the parts of a larger file
// that hold a change (the rest the same on both sides): the lines are numbered in the file.
export function lineDiff(before: string, after: string, from = 0): LineDiff {
  if (before === after) return { blocos: [], adicionadas: 0, removidas: 0, truncado: false, semAlteracoes: true };
  // The lines both share at the start and the end, but the context kept around the change, are
  // left out before any text is split: a small change in a large file splits only a few lines.
  const shared = sharedLines(before, after, contextLines);
  const a = splitLines(before.slice(shared.head, before.length - shared.tail));
  const b = splitLines(after.slice(shared.head, after.length - shared.tail));
  const first = from + shared.headLines;
  let head = 0;
  while (head < a.length && head < b.length && a[head] === b[head]) head++;
  let tail = 0;
  while (tail < a.length - head && tail < b.length - head && a[a.length - 1 - tail] === b[b.length - 1 - tail]) tail++;
  const middleBefore = a.slice(head, a.length - tail);
  const middleAfter = b.slice(head, b.length - tail);

  const lines: DiffLine[] = [];
  for (let k = 0; k < head; k++) lines.push({ tipo: 'contexto', texto: a[k], antes: first + k + 1, depois: first + k + 1 });
  let numBefore = first + head;
  let numAfter = first + head;
  const removed = (texto: string) => lines.push({ tipo: 'removida', texto, antes: ++numBefore });
  const added = (texto: string) => lines.push({ tipo: 'adicionada', texto, depois: ++numAfter });

  const truncado = middleBefore.length > maxMatchedLines || middleAfter.length > maxMatchedLines;
  const steps = truncado ? null : matchSteps(middleBefore, middleAfter);
  if (!steps) {
    // Nothing in common (or too large to match): every old line goes, then every new one comes.
    middleBefore.forEach(removed);
    middleAfter.forEach(added);
  } else {
    let i = 0;
    let j = 0;
    for (const step of steps) {
      if (step === 0) {
        lines.push({ tipo: 'contexto', texto: middleBefore[i++], antes: ++numBefore, depois: ++numAfter });
        j++;
      } else if (step === 1) removed(middleBefore[i++]);
      else added(middleAfter[j++]);
    }
  }
  for (let k = a.length - tail; k < a.length; k++) {
    lines.push({ tipo: 'contexto', texto: a[k], antes: ++numBefore, depois: ++numAfter });
  }

  let adicionadas = 0;
  let removidas = 0;
  for (const line of lines) {
    if (line.tipo === 'adicionada') adicionadas++;
    else if (line.tipo === 'removida') removidas++;
  }
  return {
    blocos: blocksOf(lines),
    adicionadas,
    removidas,
    truncado,
    semAlteracoes: adicionadas === 0 && removidas === 0,
  };
}

const marks: Record<LineKind, string> = { contexto: ' ', removida: '-', adicionada: '+' };

export function unifiedDiff(diff: LineDiff, path: string): string {
  if (diff.semAlteracoes) return '';
  const out = [`--- a/${path}`, `+++ b/${path}`];
  for (const block of diff.blocos) {
    const before = block.linhas.filter((line) => line.tipo !== 'adicionada').length;
    const after = block.linhas.filter((line) => line.tipo !== 'removida').length;
    out.push(`@@ -${block.inicioAntes},${before} +${block.inicioDepois},${after} @@`);
    for (const line of block.linhas) out.push(marks[line.tipo] + line.texto);
  }
  return out.join('\n');
}
