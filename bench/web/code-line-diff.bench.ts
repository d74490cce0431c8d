// lineDiff beside the diff package's diffLines on a 1,200-line file: ten scattered edits, and a
// whole rewrite.
import { diffLines } from 'diff';
import { bench, describe } from 'vitest';
import { lineDiff } from '../../web/code/diff/line-diff';

const lines = Array.from({ length: 1200 }, (_, k) => `  const valor${k} = calcula(${k}, "texto da linha ${k}");`);
const before = `${lines.join('\n')}\n`;
const scattered = `${lines.map((line, k) => (k % 120 === 60 ? `${line} // mudou` : line)).join('\n')}\n`;
const rewrite = `${lines.map((_, k) => `  let outro${k} = novo(${k});`).join('\n')}\n`;

describe('1,200 lines, ten scattered edits', () => {
  bench('lineDiff', () => void lineDiff(before, scattered));
  bench('diff diffLines', () => void diffLines(before, scattered));
});

describe('1,200 lines, rewritten', () => {
  bench('lineDiff', () => void lineDiff(before, rewrite));
  bench('diff diffLines', () => void diffLines(before, rewrite));
});

// A one-line edit of a 20 MB file: the lines both texts share are cut off before anything is split.
const large = Array.from({ length: 400_000 }, (_, k) => `linha ${k + 1} ${'·'.repeat(18)}`);
const largeBefore = `${large.join('\n')}\n`;
const largeAfter = largeBefore.replace('\nlinha 200000 ', '\nlinha mudada ');

describe('400,000 lines (20 MB), one line edited', () => {
  bench('lineDiff', () => void lineDiff(largeBefore, largeAfter), { iterations: 10 });
});
