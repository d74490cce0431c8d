// What the calculator shows: its outputs computed from the input values, and values written with
// their prefix, decimals and unit.
import { evaluateFormula } from './formula';
import { formatNumber } from './format-number';
import type { CalculatorRecord } from './records';

// The result of every output, in order; an output with an id is a variable of the ones after it.
export function computeOutputs(record: CalculatorRecord, values: Readonly<Record<string, number>> = {}): (number | null)[] {
  const variables = new Map<string, number>();
  for (const input of record.inputs) variables.set(input.id, Object.hasOwn(values, input.id) ? values[input.id] : input.value);
  return record.outputs.map((output) => {
    const result = evaluateFormula(output.tree, variables);
    if (output.id !== undefined) variables.set(output.id, result ?? NaN);
    return result;
  });
}

// The decimals of a step in its shortest decimal form (0.25 has two), at most 4.
export function decimalsOf(step: number): number {
  const [digits, exponent] = String(step).split('e');
  const fraction = digits.split('.')[1]?.length ?? 0;
  return Math.min(4, Math.max(0, fraction - Number(exponent ?? 0)));
}

export function writtenValue(value: number, decimals: number, prefix = '', unit?: string): string {
  return `${prefix}${formatNumber(value, decimals)}${unit ? ` ${unit}` : ''}`;
}
