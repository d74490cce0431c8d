// Parsing and evaluating 10,000 calculator formulas: the program's own formula language against
// expr-eval, side by side. Target: ours at least as fast. Run: npm run bench:blocks
import { Parser } from 'expr-eval';
import { bench, describe } from 'vitest';
import { evaluateFormula, parseFormula } from '../../web/render/blocks/formula';
import { formulas, variables } from './formula-fixture';

const texts = formulas();
const known = new Set(Object.keys(variables));
const values = new Map(Object.entries(variables));
const parser = new Parser();
const options = { time: 3000, warmupIterations: 5 };

// Both must read the formulas alike, or the race means nothing.
let differ = 0;
for (const text of texts) {
  const tree = parseFormula(text, known);
  const ours = tree ? evaluateFormula(tree, values) : null;
  const theirs = parser.parse(text).evaluate(variables);
  if (ours !== null && Number.isFinite(theirs) && Math.abs(ours - theirs) > 1e-9 * Math.max(1, Math.abs(theirs))) differ++;
}
if (differ > 0) throw new Error(`${differ} formulas evaluate differently`);

describe('parse and evaluate 10,000 formulas', () => {
  bench(
    'parseFormula + evaluateFormula',
    () => {
      for (const text of texts) {
        const tree = parseFormula(text, known);
        if (tree) evaluateFormula(tree, values);
      }
    },
    options,
  );

  bench(
    'expr-eval Parser.parse + evaluate',
    () => {
      for (const text of texts) parser.parse(text).evaluate(variables);
    },
    options,
  );
});
