// Bar, line and donut charts, drawn as inline SVG at the width of the message.
import { useEffect, useState, type CSSProperties } from 'react';
import { formatNumber } from './format-number';
import { BlockFrame, BlockNote } from './frame';
import { niceTicks } from './nice-ticks';
import type { RecordOf } from './records';

type ChartProps = { c: RecordOf<'chart'> };

const height = 240;
const margin = { top: 24, bottom: 28, left: 40, right: 12 };
const plotHeight = height - margin.top - margin.bottom;
// Category labels closer than this are thinned out.
const labelRoom = 34;
// Values are written above the bars when each bar has this much room.
const valueRoom = 30;

const withUnit = (value: number, unit?: string) => `${formatNumber(value)}${unit ? ` ${unit}` : ''}`;
const chartName = (c: RecordOf<'chart'>) => `${c.title ?? 'Gráfico'} — `;
const seriesName = (c: RecordOf<'chart'>, k: number) => c.series[k].name ?? `Série ${k + 1}`;

// The width of the element, following its changes (a positive width, in whole pixels).
function useMeasuredWidth(initial: number): [(element: HTMLElement | null) => void, number] {
  const [width, setWidth] = useState(initial);
  const [element, setElement] = useState<HTMLElement | null>(null);
  useEffect(() => {
    if (!element || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(([entry]) => {
      const measured = Math.round(entry.contentRect.width);
      if (measured > 0) setWidth(measured);
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [element]);
  return [setElement, width];
}

export function ChartBlock({ c }: ChartProps) {
  const [measure, width] = useMeasuredWidth(640);
  const bars = c.kind === 'bar';
  const values = c.series.flatMap((s) => s.values);
  const ticks = niceTicks(Math.min(...values), Math.max(...values), bars);
  const first = ticks[0];
  const last = ticks[ticks.length - 1];
  const y = (v: number) => margin.top + plotHeight - ((v - first) / (last - first)) * plotHeight;
  const slot = (width - margin.left - margin.right) / c.labels.length;
  const centre = (j: number) => margin.left + slot * j + slot / 2;
  const every = slot < labelRoom ? Math.ceil(labelRoom / slot) : 1;
  const count = c.series.length;
  const barWidth = Math.min(36, (0.7 * slot) / count);
  const tip = (j: number, v: number) => `${c.labels[j]}: ${withUnit(v, c.unit)}`;
  const label =
    chartName(c) + c.labels.map((name, j) => `${name}: ${c.series.map((s) => withUnit(s.values[j], c.unit)).join(', ')}`).join('; ');

  return (
    <BlockFrame type="chart" title={c.title}>
      {count > 1 && (
        <div className="vb-ui-legenda">
          {c.series.map((_, k) => (
            <span key={k}>
              <i className={`vb-ui-serie-${k}`} aria-hidden="true" />
              {seriesName(c, k)}
            </span>
          ))}
        </div>
      )}
      <div ref={measure}>
        <svg className="vb-ui-chart-svg" viewBox={`0 0 ${width} ${height}`} role="img" aria-label={label}>
          {ticks.map((tick) => (
            <g key={tick} className="vb-ui-eixo">
              <line x1={margin.left} x2={width - margin.right} y1={y(tick)} y2={y(tick)} />
              <text x={32} y={y(tick)} textAnchor="end" dominantBaseline="middle">
                {formatNumber(tick)}
              </text>
            </g>
          ))}
          {c.labels.map((name, j) =>
            j % every === 0 ? (
              <text key={j} className="vb-ui-eixo-x" x={centre(j)} y={232} textAnchor="middle">
                {name}
              </text>
            ) : null,
          )}
          {bars
            ? c.series.map((s, k) =>
                s.values.map((v, j) => {
                  const left = centre(j) - (barWidth * count) / 2 + barWidth * k;
                  const top = y(Math.max(v, 0));
                  const inner = Math.max(0, barWidth - 4);
                  return (
                    <g key={`${k}-${j}`}>
                      <rect
                        className={`vb-ui-barra vb-ui-serie-${k}`}
                        x={left + 2}
                        y={top}
                        width={inner}
                        height={Math.max(1, Math.abs(y(v) - y(0)))}
                        rx={Math.min(6, inner / 2)}
                        style={{ animationDelay: `${j * 40}ms` } as CSSProperties}
                      >
                        <title>{tip(j, v)}</title>
                      </rect>
                      {slot / count >= valueRoom && (
                        <text className="vb-ui-valor" x={left + barWidth / 2} y={top - 6} textAnchor="middle">
                          {formatNumber(v)}
                        </text>
                      )}
                    </g>
                  );
                }),
              )
            : c.series.map((s, k) => (
                <g key={k} className={`vb-ui-linha vb-ui-serie-${k}`}>
                  <polyline fill="none" points={s.values.map((v, j) => `${centre(j)},${y(v)}`).join(' ')} />
                  {s.values.map((v, j) => (
                    <circle key={j} cx={centre(j)} cy={y(v)} r={3.5}>
                      <title>{tip(j, v)}</title>
                    </circle>
                  ))}
                </g>
              ))}
        </svg>
      </div>
      <BlockNote text={c.note} className="vb-ui-legenda-baixo" />
    </BlockFrame>
  );
}

const ring = { cx: 100, cy: 100, r: 70 };
const circumference = 2 * Math.PI * ring.r;

// The first series as a ring of slices with a legend; pointing at a slice shows its figures.
export function DonutChart({ c }: ChartProps) {
  const [pointed, setPointed] = useState<number | null>(null);
  const values = c.series[0].values.map((v) => Math.max(0, v));
  const total = values.reduce((sum, v) => sum + v, 0);
  const shares = values.map((v) => (total > 0 ? Math.round((v / total) * 100) : 0));
  const label = chartName(c) + c.labels.map((name, i) => `${name}: ${withUnit(values[i], c.unit)} (${shares[i]} %)`).join('; ');
  const point = (i: number) => ({ onPointerEnter: () => setPointed(i), onPointerLeave: () => setPointed(null) });
  let before = 0;

  return (
    <BlockFrame type="chart" title={c.title}>
      <div className="vb-ui-anel">
        <svg viewBox="0 0 200 200" role="img" aria-label={label}>
          <circle {...ring} className="vb-ui-anel-fundo" />
          {total > 0 &&
            values.map((v, i) => {
              const length = (v / total) * circumference;
              const offset = before;
              before += length;
              if (shares[i] <= 0) return null;
              const dimmed = pointed !== null && pointed !== i ? ' is-apagada' : '';
              return (
                <circle
                  key={i}
                  {...ring}
                  className={`vb-ui-fatia vb-ui-fatia-${i % 6}${dimmed}`}
                  strokeDasharray={`${Math.max(0, length - 2)} ${circumference}`}
                  strokeDashoffset={-offset}
                  transform={`rotate(-90 ${ring.cx} ${ring.cy})`}
                  {...point(i)}
                />
              );
            })}
          <text x={100} y={96} textAnchor="middle" className="vb-ui-anel-total">
            {formatNumber(pointed === null ? total : values[pointed])}
          </text>
          <text x={100} y={118} textAnchor="middle" className="vb-ui-anel-legenda">
            {pointed === null ? `total${c.unit ? ` ${c.unit}` : ''}` : `${c.labels[pointed]} · ${shares[pointed]} %`}
          </text>
        </svg>
        <ul className="vb-ui-anel-lista">
          {c.labels.map((name, i) => (
            <li key={i} className={pointed === i ? 'is-foco' : undefined} {...point(i)}>
              <i className={`vb-ui-fatia-cor vb-ui-fatia-${i % 6}`} aria-hidden="true" />
              <span>{name}</span>
              <strong>{withUnit(values[i], c.unit)}</strong>
              <small>{shares[i]} %</small>
            </li>
          ))}
        </ul>
      </div>
      <BlockNote text={c.note} className="vb-ui-legenda-baixo" />
    </BlockFrame>
  );
}

// Bars and lines share the axes; a donut is drawn apart.
export function ChartByKind({ c }: ChartProps) {
  return c.kind === 'donut' ? <DonutChart c={c} /> : <ChartBlock c={c} />;
}
