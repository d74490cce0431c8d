// The records of the chart and of the calculator, whose formulas are parsed here once: an output
// whose formula does not parse never reaches the screen.
import { parseFormula } from './formula';
import { limits } from './limits';
import type { CalculatorInput, CalculatorOutput, CalculatorRecord, ChartRecord, ChartSeries } from './records';
import { flag, isObject, list, num, oneOf, text, texts, withDefined, type Json } from './values';

export function chartRecord(block: Json): ChartRecord | undefined {
  const labels = texts(block.labels, limits.rotulos, 40);
  const series = list(block.series, limits.series, (entry): ChartSeries | undefined => {
    const raw = Array.isArray(entry) ? entry : isObject(entry) && Array.isArray(entry.values) ? entry.values : [];
    // A series shorter than the labels would leave categories without a value.
    if (raw.length < labels.length) return undefined;
    const values = raw.slice(0, labels.length).map((value) => num(value) ?? 0);
    return withDefined({ name: isObject(entry) ? text(entry.name, 40) : undefined, values });
  });
  if (labels.length === 0 || series.length === 0) return undefined;
  return withDefined({
    type: 'chart',
    title: text(block.title),
    labels,
    series,
    kind: oneOf(block.kind, ['bar', 'line', 'donut'] as const) ?? 'bar',
    unit: text(block.unit, 16),
    note: text(block.note, 800),
  });
}

const variableName = /^[\p{L}_][\p{L}\p{N}_]{0,30}$/u;

function variableId(value: unknown): string | undefined {
  const id = text(value, 31);
  return id !== undefined && variableName.test(id) ? id : undefined;
}

export function calculatorRecord(block: Json): CalculatorRecord | undefined {
  const known = new Set<string>();
  const inputs = list(block.inputs, limits.entradas, (entry): CalculatorInput | undefined => {
    if (!isObject(entry)) return undefined;
    const id = variableId(entry.id);
    const label = text(entry.label, 80);
    const min = num(entry.min);
    const max = num(entry.max);
    if (id === undefined || known.has(id) || label === undefined || min === undefined || max === undefined) return undefined;
    if (!(max > min)) return undefined;
    known.add(id);
    const step = num(entry.step);
    const value = num(entry.value) ?? min;
    return withDefined({
      id,
      label,
      min,
      max,
      step: step !== undefined && step > 0 ? step : (max - min) / 100,
      value: Math.min(max, Math.max(min, value)),
      unit: text(entry.unit, 16),
      prefix: text(entry.prefix, 8),
    });
  });
  // Each output sees the inputs and the outputs before it that have an id.
  const outputs = list(block.outputs, limits.saidas, (entry): CalculatorOutput | undefined => {
    if (!isObject(entry)) return undefined;
    const label = text(entry.label, 80);
    const formula = text(entry.formula, 300);
    if (label === undefined || formula === undefined) return undefined;
    const tree = parseFormula(formula, known);
    if (!tree) return undefined;
    let id = variableId(entry.id);
    if (id !== undefined && known.has(id)) id = undefined;
    if (id !== undefined) known.add(id);
    const decimals = num(entry.decimals);
    return withDefined({
      label,
      formula,
      tree,
      id,
      decimals: decimals === undefined ? 2 : Math.min(6, Math.max(0, Math.round(decimals))),
      unit: text(entry.unit, 16),
      prefix: text(entry.prefix, 8),
      emphasis: flag(entry.emphasis),
    });
  });
  if (inputs.length === 0 || outputs.length === 0) return undefined;
  return withDefined({ type: 'calculator', title: text(block.title), inputs, outputs, note: text(block.note, 800) });
}
