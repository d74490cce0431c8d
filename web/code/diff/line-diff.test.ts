import { describe, expect, it } from 'vitest';
import { lineDiff, unifiedDiff } from './line-diff';
import { sharedLines } from './shared-lines';

const lines = (...items: string[]) => items.map((item) => `${item}\n`).join('');
const numbered = (count: number, change?: (n: number) => string | undefined) =>
  Array.from({ length: count }, (_, k) => change?.(k + 1) ?? `linha ${k + 1}`).join('\n') + '\n';

describe('lineDiff', () => {
  it('marks a replaced line between two context lines', () => {
    const diff = lineDiff(lines('a', 'b', 'c'), lines('a', 'x', 'c'));
    expect(diff.blocos).toEqual([
      {
        inicioAntes: 1,
        inicioDepois: 1,
        linhas: [
          { tipo: 'contexto', texto: 'a', antes: 1, depois: 1 },
          { tipo: 'removida', texto: 'b', antes: 2 },
          { tipo: 'adicionada', texto: 'x', depois: 2 },
          { tipo: 'contexto', texto: 'c', antes: 3, depois: 3 },
        ],
      },
    ]);
    expect(unifiedDiff(diff, 'src/a.txt')).toBe('--- a/src/a.txt\n+++ b/src/a.txt\n@@ -1,3 +1,3 @@\n a\n-b\n+x\n c');
  });

  it('keeps three lines of context around a change in a long file', () => {
    const diff = lineDiff(numbered(100), numbered(100, (n) => (n === 50 ? 'nova' : undefined)));
    expect(diff.blocos).toHaveLength(1);
    const numbers = diff.blocos[0].linhas.map((line) => line.antes ?? line.depois);
    expect(numbers).toEqual([47, 48, 49, 50, 50, 51, 52, 53]);
    expect(diff).toMatchObject({ adicionadas: 1, removidas: 1, truncado: false, semAlteracoes: false });
  });

  it.each([
    ['seven apart share one block', 7, 1],
    ['eight apart make two blocks', 8, 2],
  ])('two changed lines %s', (_name, gap, blocks) => {
    const changed = new Set([10, 10 + gap]);
    const diff = lineDiff(numbered(40), numbered(40, (n) => (changed.has(n) ? `x${n}` : undefined)));
    // Each change is a removed and an added line, so list positions are as far apart as the lines.
    expect(diff.blocos).toHaveLength(blocks);
  });

  it('writes a new file as one block starting at -1,0', () => {
    const diff = lineDiff('', lines('a', 'b', 'c'));
    expect(diff).toMatchObject({ adicionadas: 3, removidas: 0 });
    expect(unifiedDiff(diff, 'novo.txt').split('\n')[2]).toBe('@@ -1,0 +1,3 @@');
  });

  it('replaces whole middles beyond 1,200 lines, old lines first', () => {
    const before = lines('topo', ...Array.from({ length: 1500 }, (_, k) => `velha ${k}`), 'fim');
    const after = lines('topo', 'nova 1', 'velha 3', 'nova 2', 'fim');
    const diff = lineDiff(before, after);
    expect(diff).toMatchObject({ truncado: true, removidas: 1500, adicionadas: 3 });
    const kinds = diff.blocos.flatMap((block) => block.linhas.map((line) => line.tipo));
    expect(kinds.lastIndexOf('removida')).toBeLessThan(kinds.indexOf('adicionada'));
  });

  it('sees no change when only a final newline differs', () => {
    const diff = lineDiff('x', 'x\n');
    expect(diff).toEqual({ blocos: [], adicionadas: 0, removidas: 0, truncado: false, semAlteracoes: true });
    expect(unifiedDiff(diff, 'x.txt')).toBe('');
  });

  it('keeps a carriage return as part of its line', () => {
    const diff = lineDiff('a\r\nb\r\n', 'a\nb\r\n');
    expect(diff.blocos[0].linhas.map((line) => [line.tipo, line.texto])).toEqual([
      ['removida', 'a\r'],
      ['adicionada', 'a'],
      ['contexto', 'b\r'],
    ]);
  });

  // The full table of the longest common subsequence, walked with removal first on a tie: the
  // banded match must take exactly the same steps on any input. A step is named by the side and
  // the line number, which pins the whole path.
  function referenceSteps(a: string[], b: string[]): string[] {
    const m = a.length;
    const n = b.length;
    const L = Array.from({ length: m + 1 }, () => new Array<number>(n + 1).fill(0));
    for (let i = m - 1; i >= 0; i--)
      for (let j = n - 1; j >= 0; j--) L[i][j] = a[i] === b[j] ? L[i + 1][j + 1] + 1 : Math.max(L[i + 1][j], L[i][j + 1]);
    const out: string[] = [];
    let i = 0;
    let j = 0;
    while (i < m && j < n) {
      if (a[i] === b[j]) (i++, j++);
      else if (L[i + 1][j] >= L[i][j + 1]) out.push(`-${++i}`);
      else out.push(`+${++j}`);
    }
    while (i < m) out.push(`-${++i}`);
    while (j < n) out.push(`+${++j}`);
    return out;
  }

  it('takes the same steps as the full-table walk on random edits of every size', () => {
    let seed = 7;
    const random = () => (seed = (seed * 1103515245 + 12345) & 0x7fffffff) / 0x7fffffff;
    for (let round = 0; round < 300; round++) {
      const alphabet = 2 + Math.floor(random() * 6);
      const a = Array.from({ length: Math.floor(random() * 120) }, () => String(Math.floor(random() * alphabet)));
      const b = a.filter(() => random() > 0.1 * (round % 10));
      for (let k = Math.floor(random() * (round % 40)); k > 0; k--) {
        b.splice(Math.floor(random() * (b.length + 1)), 0, String(Math.floor(random() * alphabet)));
      }
      // A moved run of lines takes the walk far from both ends' diagonals.
      if (round % 3 === 0) b.push(...b.splice(0, Math.floor(random() * 60)));
      const before = ['<', ...a, '>'];
      const after = ['{', ...b, '}'];
      const steps = lineDiff(lines(...before), lines(...after))
        .blocos.flatMap((block) => block.linhas)
        .filter((line) => line.tipo !== 'contexto')
        .map((line) => (line.tipo === 'removida' ? `-${line.antes}` : `+${line.depois}`));
      expect(steps, `round ${round}`).toEqual(referenceSteps(before, after));
    }
  });
});

describe('lineDiff on texts that share most of their lines', () => {
  // Texts of a few repeated lines, with or without a final newline, so that the shared head and
  // tail end in every way they can; each diff must number every line as it is in its text, and
  // applying it to the text before must give the text after.
  const random = (seed: number) => () => ((seed = Math.imul(seed ^ (seed >>> 15), 0x2c1b3c6d) + 0x6d2b79f5) >>> 0) / 2 ** 32;
  const split = (text: string) => (text === '' ? [] : (text.endsWith('\n') ? text.slice(0, -1) : text).split('\n'));
  function pair(next: () => number): [string, string] {
    const pick = () => ['a', 'b', '', 'a\r'][Math.floor(next() * 4)];
    const base = Array.from({ length: Math.floor(next() * 20) }, pick);
    const changed = [...base];
    for (let k = Math.floor(next() * 3); k >= 0; k--) {
      const at = Math.floor(next() * (changed.length + 1));
      if (next() < 0.5) changed.splice(at, 1);
      else changed.splice(at, 0, pick());
    }
    const ending = () => (next() < 0.7 ? '\n' : '');
    return [base.join('\n') + (base.length > 0 ? ending() : ''), changed.join('\n') + (changed.length > 0 ? ending() : '')];
  }

  it('numbers and orders every line as splitting the whole texts does (2,000 generated pairs)', () => {
    const next = random(7);
    for (let n = 0; n < 2000; n++) {
      const [before, after] = pair(next);
      const [a, b] = [split(before), split(after)];
      const diff = lineDiff(before, after);
      const patched: string[] = [];
      let copied = 0;
      for (const block of diff.blocos) {
        for (const line of block.linhas) {
          if (line.antes !== undefined) expect(a[line.antes - 1]).toBe(line.texto);
          if (line.depois !== undefined) expect(b[line.depois - 1]).toBe(line.texto);
          if (line.antes !== undefined) {
            patched.push(...a.slice(copied, line.antes - 1));
            copied = line.antes;
          }
          if (line.tipo !== 'removida') patched.push(line.texto);
        }
      }
      patched.push(...a.slice(copied));
      expect(patched, JSON.stringify([before, after])).toEqual(b);
      expect(diff.adicionadas - diff.removidas).toBe(b.length - a.length);
    }
  });

  it.each([0, 3])('cuts both texts at line starts they share, keeping %i lines of context (2,000 generated pairs)', (keep) => {
    const next = random(11);
    for (let n = 0; n < 2000; n++) {
      const [before, after] = pair(next);
      if (before === after) continue;
      const { head, headLines, tail } = sharedLines(before, after, keep);
      const at = (text: string) => [text.slice(0, head), text.slice(head, text.length - tail), text.slice(text.length - tail)];
      const [[headA, middleA, tailA], [headB, middleB, tailB]] = [at(before), at(after)];
      const context = JSON.stringify([before, after]);
      expect(headA, context).toBe(headB);
      expect(tailA, context).toBe(tailB);
      expect(head === 0 || headA.endsWith('\n'), context).toBe(true);
      expect(tail === 0 || before[before.length - tail - 1] === '\n', context).toBe(true);
      expect(headLines).toBe(split(headA).length);
      expect([...split(headA), ...split(middleA), ...split(tailA)], context).toEqual(split(before));
      expect([...split(headB), ...split(middleB), ...split(tailB)], context).toEqual(split(after));
    }
  });

  it('splits only the lines around a one-line change in a 400,000-line file', () => {
    const before = numbered(400_000);
    const diff = lineDiff(before, numbered(400_000, (n) => (n === 200_000 ? 'nova' : undefined)));
    expect(diff.blocos).toHaveLength(1);
    expect(diff.blocos[0].linhas.map((line) => line.antes ?? line.depois)).toEqual([199_997, 199_998, 199_999, 200_000, 200_000, 200_001, 200_002, 200_003]);
  });

  it('numbers the changed part of a file from the lines before it', () => {
    const diff = lineDiff(lines('a', 'b', 'c'), lines('a', 'x', 'c'), 41);
    expect(unifiedDiff(diff, 'a.txt').split('\n')[2]).toBe('@@ -42,3 +42,3 @@');
  });
});
