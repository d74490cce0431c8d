// Sliders for the inputs and results recomputed from the block's formulas as they move.
import { useId, useMemo, useState, type CSSProperties } from 'react';
import { InlineText } from '../inline';
import { computeOutputs, decimalsOf, writtenValue } from './calculator-values';
import { BlockFrame, BlockNote } from './frame';
import type { RecordOf } from './records';

export function CalculatorBlock({ c }: { c: RecordOf<'calculator'> }) {
  const [values, setValues] = useState<Record<string, number>>(() =>
    Object.fromEntries(c.inputs.map((input) => [input.id, input.value])),
  );
  const results = useMemo(() => computeOutputs(c, values), [c, values]);
  const idPrefix = useId();
  return (
    <BlockFrame type="calculator" title={c.title}>
      <div className="vb-ui-calc-entradas">
        {c.inputs.map((input) => {
          const value = values[input.id];
          const id = `${idPrefix}-${input.id}`;
          const percent = ((value - input.min) / (input.max - input.min)) * 100;
          return (
            <div key={input.id} className="vb-ui-calc-entrada">
              <label htmlFor={id}>
                <span>
                  <InlineText texto={input.label} />
                </span>
                <strong>{writtenValue(value, decimalsOf(input.step), input.prefix, input.unit)}</strong>
              </label>
              <input
                id={id}
                type="range"
                min={input.min}
                max={input.max}
                step={input.step}
                value={value}
                style={{ '--vb-ui-pct': `${percent}%` } as CSSProperties}
                onChange={(event) => setValues((now) => ({ ...now, [input.id]: Number(event.target.value) }))}
              />
            </div>
          );
        })}
      </div>
      <div className="vb-ui-calc-saidas" aria-live="polite">
        {c.outputs.map((output, i) => {
          const result = results[i];
          return (
            <div key={i} className={output.emphasis ? 'vb-ui-calc-saida is-destaque' : 'vb-ui-calc-saida'}>
              <span>
                <InlineText texto={output.label} />
              </span>
              <strong>{result === null ? '—' : writtenValue(result, output.decimals, output.prefix, output.unit)}</strong>
            </div>
          );
        })}
      </div>
      <BlockNote text={c.note} className="vb-ui-legenda-baixo" />
    </BlockFrame>
  );
}
