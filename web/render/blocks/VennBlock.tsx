// Up to four two-circle diagrams, each with a region shaded: A only, both, B only.
import { useId } from 'react';
import { InlineText } from '../inline';
import type { RecordOf, VennHighlight } from './records';

const a = { cx: 84, cy: 70, r: 56 };
const b = { cx: 136, cy: 70, r: 56 };

// Which of the three regions (A only, both, B only) each highlight shades.
const shaded: Record<VennHighlight, [boolean, boolean, boolean]> = {
  intersection: [false, true, false],
  union: [true, true, true],
  'only-a': [true, false, false],
  'only-b': [false, false, true],
  a: [true, true, false],
  b: [false, true, true],
  none: [false, false, false],
};

function Diagram({ sets, highlight, prefix }: { sets: [string, string]; highlight: VennHighlight; prefix: string }) {
  const [onlyA, both, onlyB] = shaded[highlight];
  const ids = { withoutB: `${prefix}-sem-b`, withoutA: `${prefix}-sem-a`, insideA: `${prefix}-em-a` };
  return (
    <>
      <defs>
        <mask id={ids.withoutB}>
          <rect width="220" height="140" fill="white" />
          <circle {...b} fill="black" />
        </mask>
        <mask id={ids.withoutA}>
          <rect width="220" height="140" fill="white" />
          <circle {...a} fill="black" />
        </mask>
        <clipPath id={ids.insideA}>
          <circle {...a} />
        </clipPath>
      </defs>
      <circle {...a} className="vb-ui-venn-fundo" />
      <circle {...b} className="vb-ui-venn-fundo" />
      {onlyA && <circle {...a} className="vb-ui-venn-pinta" mask={`url(#${ids.withoutB})`} />}
      {onlyB && <circle {...b} className="vb-ui-venn-pinta" mask={`url(#${ids.withoutA})`} />}
      {both && <circle {...b} className="vb-ui-venn-pinta is-forte" clipPath={`url(#${ids.insideA})`} />}
      <circle {...a} className="vb-ui-venn-linha" />
      <circle {...b} className="vb-ui-venn-linha" />
      <text x="62" y="74" textAnchor="middle">
        {sets[0]}
      </text>
      <text x="158" y="74" textAnchor="middle">
        {sets[1]}
      </text>
    </>
  );
}

export function VennBlock({ c }: { c: RecordOf<'venn'> }) {
  // Masks and clips are found by id across the whole page: each block and diagram needs its own.
  const prefix = `vb-venn-${useId().replace(/[^\w-]/g, '')}`;
  const names = `${c.sets[0]} e ${c.sets[1]}`;
  return (
    <section className="vb-ui vb-ui-venn">
      <div className="vb-ui-venn-grelha">
        {c.diagrams.map((diagram, i) => (
          <figure key={i}>
            <svg viewBox="0 0 220 140" role="img" aria-label={diagram.caption ? `${names} — ${diagram.caption}` : names}>
              <Diagram sets={c.sets} highlight={diagram.highlight} prefix={`${prefix}-${i}`} />
            </svg>
            {(diagram.label || diagram.caption) && (
              <figcaption>
                {diagram.label && (
                  <span className="vb-ui-venn-rotulo">
                    <InlineText texto={diagram.label} />
                  </span>
                )}
                {diagram.caption && (
                  <small>
                    <InlineText texto={diagram.caption} />
                  </small>
                )}
              </figcaption>
            )}
          </figure>
        ))}
      </div>
    </section>
  );
}
