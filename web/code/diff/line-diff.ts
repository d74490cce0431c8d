// Line comparison of a file before and after a change, grouped in blocks with three lines of
// context; the change previews, the list of changes and the approval detail read it.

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
export const maxMatchedLines = 1200;

function splitLines(text: string): string[] {
  if (text === '') return [];
  return (text.endsWith('\n') ? text.slice(0, -1) : text).split('\n');
}

// The middles as small integers, equal lines sharing one, so the match compares numbers.
function lineIds(before: string[], after: string[]): { a: Int32Array; b: Int32Array; shared: boolean } {
  const ids = new Map<string, number>();
  const a = new Int32Array(before.length);
  for (let i = 0; i < before.length; i++) {
    let id = ids.get(before[i]);
    if (id === undefined) ids.set(before[i], (id = ids.size));
    a[i] = id;
  }
  const known = ids.size;
  const b = new Int32Array(after.length);
  let shared = false;
  for (let j = 0; j < after.length; j++) {
    let id = ids.get(after[j]);
    if (id === undefined) ids.set(after[j], (id = ids.size));
    else if (id < known) shared = true;
    b[j] = id;
  }
  return { a, b, shared };
}

// The steps of the longest-common-subsequence walk over the two middles: 0 keeps a line of both,
// 1 removes a line before, 2 adds a line after. Equal lines are kept at once; otherwise a line is
// removed when that keeps at least as long a common subsequence as adding would (removal first
// on a tie).
//
// The table of common-subsequence lengths is filled only on a band of diagonals around the two
// ends. Every point of an optimal path lies within D diagonals of both ends (D being the number
// of removed and added lines), so once the band is at least that wide its values agree with the
// full table wherever the walk looks, and the walk is the same. The band doubles until it is wide
// enough; a small change in a long middle costs a few diagonals, a rewrite the full table.
function matchSteps(a: Int32Array, b: Int32Array): Uint8Array {
  const m = a.length;
  const n = b.length;
  const delta = m - n;
  for (let reach = 16; ; reach *= 2) {
    const kLo = Math.max(-n, Math.min(0, delta) - reach);
    const kHi = Math.min(m, Math.max(0, delta) + reach);
    const table = fillBand(a, b, kLo, kHi);
    const width = kHi - kLo + 1;
    // kLo is never above 0, so lcs(0, 0) sits at -kLo of row 0.
    const edits = m + n - 2 * table[-kLo];
    const wideEnough = (kLo === -n || kLo <= Math.max(-edits, delta - edits)) && (kHi === m || kHi >= Math.min(edits, delta + edits));
    if (wideEnough) return walk(a, b, table, kLo, width);
  }
}

const outside = -0x40000000;

// lcs(i, j) for i - j in [kLo, kHi], stored at i * width + (i - j - kLo); points off the band
// count as unreachable.
function fillBand(a: Int32Array, b: Int32Array, kLo: number, kHi: number): Int32Array {
  const m = a.length;
  const n = b.length;
  const width = kHi - kLo + 1;
  const table = new Int32Array((m + 1) * width);
  for (let i = m; i >= 0; i--) {
    const row = i * width;
    const below = row + width;
    // j runs from high to low so that (i, j + 1) is done before (i, j).
    const jHi = Math.min(n, i - kLo);
    const jLo = Math.max(0, i - kHi);
    for (let j = jHi; j >= jLo; j--) {
      const cell = row + i - j - kLo;
      if (i === m || j === n) {
        table[cell] = 0;
      } else if (a[i] === b[j]) {
        table[cell] = table[below + i - j - kLo] + 1;
      } else {
        // (i + 1, j) sits one diagonal up in the next row, (i, j + 1) one diagonal down in this one.
        const down = i + 1 - j <= kHi ? table[below + i + 1 - j - kLo] : outside;
        const right = i - j - 1 >= kLo ? table[cell - 1] : outside;
        table[cell] = down >= right ? down : right;
      }
    }
  }
  return table;
}

function walk(a: Int32Array, b: Int32Array, table: Int32Array, kLo: number, width: number): Uint8Array {
  const m = a.length;
  const n = b.length;
  const kHi = kLo + width - 1;
  const at = (i: number, j: number) => {
    const k = i - j;
    return k < kLo || k > kHi ? outside : table[i * width + k - kLo];
  };
  const steps = new Uint8Array(m + n);
  let count = 0;
  let i = 0;
  let j = 0;
  while (i < m && j < n) {
    if (a[i] === b[j]) {
      steps[count++] = 0;
      i++;
      j++;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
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

export function lineDiff(before: string, after: string): LineDiff {
  if (before === after) return { blocos: [], adicionadas: 0, removidas: 0, truncado: false, semAlteracoes: true };
  const a = splitLines(before);
  const b = splitLines(after);
  let head = 0;
  while (head < a.length && head < b.length && a[head] === b[head]) head++;
  let tail = 0;
  while (tail < a.length - head && tail < b.length - head && a[a.length - 1 - tail] === b[b.length - 1 - tail]) tail++;
  const middleBefore = a.slice(head, a.length - tail);
  const middleAfter = b.slice(head, b.length - tail);

  const lines: DiffLine[] = [];
  for (let k = 0; k < head; k++) lines.push({ tipo: 'contexto', texto: a[k], antes: k + 1, depois: k + 1 });
  let numBefore = head;
  let numAfter = head;
  const removed = (texto: string) => lines.push({ tipo: 'removida', texto, antes: ++numBefore });
  const added = (texto: string) => lines.push({ tipo: 'adicionada', texto, depois: ++numAfter });

  const truncado = middleBefore.length > maxMatchedLines || middleAfter.length > maxMatchedLines;
  const ids = truncado ? null : lineIds(middleBefore, middleAfter);
  if (!ids || !ids.shared) {
    // Nothing in common (or too large to match): every old line goes, then every new one comes.
    middleBefore.forEach(removed);
    middleAfter.forEach(added);
  } else {
    let i = 0;
    let j = 0;
    for (const step of matchSteps(ids.a, ids.b)) {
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
