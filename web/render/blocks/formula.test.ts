import { describe, expect, it } from 'vitest';
import { computeOutputs, decimalsOf, writtenValue } from './calculator-values';
import { formatNumber } from './format-number';
import { evaluateFormula, formulaLimit, parseFormula, tokenizeFormula } from './formula';
import { niceTicks } from './nice-ticks';
import { parseGenerativeBlock } from './protocol';
import type { CalculatorRecord } from './records';

const run = (formula: string, variables: Record<string, number> = {}) => {
  const tree = parseFormula(formula, new Set(Object.keys(variables)));
  return tree && evaluateFormula(tree, new Map(Object.entries(variables)));
};

describe('formulas', () => {
  it.each([
    ['2 + 3 * 4', 14],
    ['(2 + 3) * 4', 20],
    ['10 - 4 - 3', 3],
    ['2 ^ 3 ^ 2', 512],
    ['-2 ^ 2', -4],
    ['2 ^ -1', 0.5],
    ['+-+3', -3],
    ['7 % 3', 1],
    ['-7 % 3', -1],
    ['7 % -3', 1],
    ['round(1.25, 1)', 1.3],
    ['round(-2.5)', -2],
    ['round(2.5)', 3],
    ['round(1.23456789, 9)', 1.234568],
    ['min(4, 2, 8) + max(1)', 3],
    ['floor(-1.5) + ceil(1.2) + abs(-3)', 3],
    ['sqrt(16) + pow(2, 10)', 1028],
    ['log(e) + log10(1000) + exp(0)', 5],
    ['pi', Math.PI],
    ['.5 + 1.5e2 + 2E-1', 150.7],
    ['1 / 0', null],
    ['0 / 0', null],
    ['sqrt(-1)', null],
    ['10 ^ 400', null],
  ])('%s gives %s', (formula, expected) => {
    const result = run(formula);
    if (typeof expected === 'number') expect(result).toBeCloseTo(expected, 9);
    else expect(result).toBe(expected);
  });

  it('reads variables, which win over the constants of the same name', () => {
    expect(run('pi * r ^ 2', { r: 2 })).toBeCloseTo(4 * Math.PI, 9);
    expect(run('e + 1', { e: 10 })).toBe(11);
    expect(run('área * 2', { área: 3 })).toBe(6);
    const tree = parseFormula('x + 1', new Set(['x']))!;
    expect(evaluateFormula(tree, new Map())).toBeNull();
  });

  it.each([
    'max()',
    'pow(2)',
    'round(1, 2, 3)',
    'foo + 1',
    'foo(1)',
    'toString',
    '1 = 1',
    '2 +',
    '(1 + 2',
    '1 + 2)',
    '3 4',
    '1.',
    '.',
    '',
    '   ',
    'min(1,)',
    '$x',
  ])('%j is not a formula', (formula) => {
    expect(parseFormula(formula, new Set())).toBeNull();
  });

  it('refuses a formula longer than its limit', () => {
    const sum = (n: number) => Array.from({ length: n }, () => '1').join('+');
    expect(sum(150).length).toBe(formulaLimit - 1);
    expect(run(`${sum(150)} `)).toBe(150);
    expect(parseFormula(`${sum(150)}  `, new Set())).toBeNull();
  });

  it('splits a formula into numbers, names and symbols', () => {
    expect(tokenizeFormula('a_1*(2.5e3 , x)')).toEqual([
      { kind: 'nome', name: 'a_1' },
      { kind: 'sim', symbol: '*' },
      { kind: 'sim', symbol: '(' },
      { kind: 'num', value: 2500 },
      { kind: 'sim', symbol: ',' },
      { kind: 'nome', name: 'x' },
      { kind: 'sim', symbol: ')' },
    ]);
    expect(tokenizeFormula('2 # 3')).toBeNull();
  });
});

describe('calculator values', () => {
  const calculator = (outputs: unknown[]) =>
    parseGenerativeBlock(
      JSON.stringify({
        type: 'calculator',
        inputs: [{ id: 'preco', label: 'Preço', min: 0, max: 100, value: 10 }],
        outputs,
      }),
    ) as CalculatorRecord | undefined;

  it('chains outputs with ids into the later ones', () => {
    const record = calculator([
      { id: 'total', label: 'Total', formula: 'preco * 2' },
      { label: 'IVA', formula: 'total * 0.23' },
      { id: 'nada', label: 'Nada', formula: 'preco / 0' },
      { label: 'Depois de nada', formula: 'nada + 1' },
    ])!;
    expect(computeOutputs(record)).toEqual([20, 4.6000000000000005, null, null]);
    expect(computeOutputs(record, { preco: 50 })).toEqual([100, 23, null, null]);
  });

  it('drops an output that names one defined after it', () => {
    const record = calculator([
      { label: 'IVA', formula: 'total * 0.23' },
      { id: 'total', label: 'Total', formula: 'preco * 2' },
    ])!;
    expect(record.outputs.map((o) => o.label)).toEqual(['Total']);
  });

  it.each([
    [1, 0],
    [0.25, 2],
    [0.1, 1],
    [1e-7, 4],
    [2.5e-3, 4],
    [1.5e3, 0],
  ])('a step of %s writes %s decimals', (step, decimals) => {
    expect(decimalsOf(step)).toBe(decimals);
  });

  it.each([
    [1234.567, 2, '1234,57'],
    [12345.5, 0, '12\u00a0346'],
    [2.5, 4, '2,5'],
    [1.005, 2, '1,01'],
    [-1.005, 2, '-1,01'],
    [9.996, 2, '10'],
    [999999.5, 0, '1\u00a0000\u00a0000'],
    [1e21, 2, '1\u00a0000\u00a0000\u00a0000\u00a0000\u00a0000\u00a0000\u00a0000'],
    [1.5e-7, 6, '0'],
    [5e-7, 6, '0,000001'],
    [-0.004, 2, '0'],
    [-0, 2, '0'],
  ])('writes %s with at most %s decimals as %j', (value, decimals, written) => {
    expect(formatNumber(value, decimals)).toBe(written);
  });

  it('writes numbers as the pt-PT number format does, without its negative zero', () => {
    const references = Array.from({ length: 7 }, (_, decimals) => new Intl.NumberFormat('pt-PT', { maximumFractionDigits: decimals }));
    let seed = 1;
    const next = () => ((seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0) / 2 ** 32);
    for (let i = 0; i < 2000; i++) {
      const value = (next() - 0.5) * 10 ** Math.floor(next() * 16 - 6);
      const decimals = Math.floor(next() * 7);
      expect(formatNumber(value, decimals), `${value} ${decimals}`).toBe(references[decimals].format(value).replace(/^-0$/, '0'));
    }
    expect(writtenValue(3.14159, 2, '€ ', 'm²')).toBe('€ 3,14 m²');
  });
});

describe('niceTicks', () => {
  it.each([
    [3, 17, true, [0, 5, 10, 15, 20]],
    [5, 5, true, [0, 2, 4, 6]],
    [0, 0, true, [0, 0.25, 0.5, 0.75, 1]],
    [-10, -2, true, [-10, -7.5, -5, -2.5, 0]],
    [-5, -5, true, [-6, -4, -2, 0]],
    [-4, 6, true, [-5, -2.5, 0, 2.5, 5, 7.5]],
    [10, 20, false, [5, 10, 15, 20, 25]],
    [0.1, 0.3, false, [0, 0.1, 0.2, 0.3, 0.4]],
  ])('from %s to %s (from zero: %s)', (lo, hi, fromZero, ticks) => {
    expect(niceTicks(lo, hi, fromZero)).toEqual(ticks);
  });

  it('never gives more than eight ticks before the closing one', () => {
    for (let hi = 1; hi < 2000; hi += 7.3) expect(niceTicks(-hi, hi, false).length).toBeLessThanOrEqual(9);
  });
});
