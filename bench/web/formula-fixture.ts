// Ten thousand calculator formulas of mixed shape (arithmetic, powers, remainders, nested calls)
// over three variables, the same every run.
const functions = ['min', 'max', 'sqrt', 'abs', 'floor', 'ceil', 'exp', 'log10'];
const operators = ['+', '-', '*', '/', '%', '^'];

function random(seed: number): () => number {
  let state = seed;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

export function formulas(count = 10_000, seed = 7): string[] {
  const next = random(seed);
  const pick = <T,>(list: T[]) => list[Math.floor(next() * list.length)];
  const leaf = () => (next() < 0.5 ? pick(['a', 'b', 'c']) : String(Math.round(next() * 1000) / 10));
  const expression = (depth: number): string => {
    const roll = next();
    if (depth === 0 || roll < 0.2) return leaf();
    if (roll < 0.35) {
      const name = pick(functions);
      const args = name === 'min' || name === 'max' ? [expression(depth - 1), expression(depth - 1), leaf()] : [expression(depth - 1)];
      return `${name}(${args.join(', ')})`;
    }
    if (roll < 0.45) return `(${expression(depth - 1)})`;
    if (roll < 0.5) return `-${expression(depth - 1)}`;
    const op = pick(operators);
    // Small exponents keep the results finite.
    const right = op === '^' ? String(1 + Math.floor(next() * 3)) : expression(depth - 1);
    return `${expression(depth - 1)} ${op} ${right}`;
  };
  return Array.from({ length: count }, () => expression(4).slice(0, 300));
}

export const variables = { a: 3.5, b: 12, c: 0.25 };
