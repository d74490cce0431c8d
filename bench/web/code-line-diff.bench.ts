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
