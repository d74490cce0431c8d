// The blocks that show information and send nothing: figures, rows, a timeline, a step guide,
// groups, a note and a comparison.
import { Check, ChevronLeft, ChevronRight, CircleAlert, CircleCheck, Info, Lightbulb, X } from 'lucide-react';
import { useState, type CSSProperties } from 'react';
import { InlineText } from '../inline';
import { BlockFrame, BlockNote } from './frame';
import { blockIcons } from './icons';
import type { ItemRecord, RecordOf } from './records';

export function StatsBlock({ c }: { c: RecordOf<'stats'> }) {
  const columns = c.items.length <= 4 ? c.items.length : 3;
  return (
    <BlockFrame type="stats" title={c.title}>
      <div className="vb-ui-stats-grelha" style={{ '--vb-ui-colunas': columns } as CSSProperties}>
        {c.items.map((item, i) => {
          const percent = item.progress === undefined ? undefined : Math.round(item.progress * 100);
          return (
            <div key={i} className={item.tone ? `vb-ui-stat is-${item.tone}` : 'vb-ui-stat'}>
              <span className="vb-ui-stat-rotulo">
                <InlineText texto={item.label} />
              </span>
              <span className="vb-ui-stat-valor">{item.value}</span>
              {percent !== undefined && (
                <span className="vb-ui-stat-barra" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={percent}>
                  <span style={{ width: `${percent}%` }} />
                </span>
              )}
              {item.note && (
                <span className="vb-ui-stat-nota">
                  <InlineText texto={item.note} />
                </span>
              )}
            </div>
          );
        })}
      </div>
      <BlockNote text={c.note} className="vb-ui-rodape" />
    </BlockFrame>
  );
}

// Rows with an icon, a title and a text: the list block and the items of a tab.
export function IconRows({ items }: { items: ItemRecord[] }) {
  return (
    <ul className="vb-ui-linhas">
      {items.map((item, i) => {
        const Icon = item.icon && blockIcons[item.icon];
        return (
          <li key={i}>
            {Icon ? <Icon className="vb-ui-linha-icone" aria-hidden="true" /> : <span className="vb-ui-linha-icone" />}
            <span>
              <strong>
                <InlineText texto={item.title} />
              </strong>
              {item.text && (
                <span className="vb-ui-linha-texto">
                  <InlineText texto={item.text} />
                </span>
              )}
            </span>
          </li>
        );
      })}
    </ul>
  );
}

export function ListBlock({ c }: { c: RecordOf<'list'> }) {
  return (
    <BlockFrame type="list" title={c.title}>
      <IconRows items={c.items} />
    </BlockFrame>
  );
}

export function TimelineBlock({ c }: { c: RecordOf<'timeline'> }) {
  return (
    <BlockFrame type="timeline" title={c.title}>
      <ol>
        {c.items.map((item, i) => (
          <li key={i} className={item.status ? `is-${item.status}` : undefined}>
            <span className="vb-ui-ponto" aria-hidden="true">
              {item.status === 'done' && <Check size={10} />}
            </span>
            <div>
              {item.label && <small>{item.label}</small>}
              <strong>
                <InlineText texto={item.title} />
              </strong>
              {item.text && (
                <p>
                  <InlineText texto={item.text} />
                </p>
              )}
            </div>
          </li>
        ))}
      </ol>
    </BlockFrame>
  );
}

export function StepsBlock({ c }: { c: RecordOf<'steps'> }) {
  const [open, setOpen] = useState(0);
  const count = c.steps.length;
  const step = c.steps[open];
  return (
    <BlockFrame type="steps" title={c.title}>
      <div className="vb-ui-passos-barra" aria-hidden="true">
        <span style={{ width: `${((open + 1) / count) * 100}%` }} />
      </div>
      <div className="vb-ui-passos-pills" role="tablist">
        {c.steps.map((s, i) => (
          <button
            key={i}
            type="button"
            role="tab"
            aria-selected={i === open}
            className={i === open ? 'is-aberto' : i < open ? 'is-feito' : undefined}
            onClick={() => setOpen(i)}
          >
            <span className="vb-ui-passo-n">{i < open ? <Check size={12} aria-hidden="true" /> : i + 1}</span>
            <span className="vb-ui-passo-nome">{s.title}</span>
          </button>
        ))}
      </div>
      {/* A new element per step, so that its entrance plays again. */}
      <div key={open} className="vb-ui-passo" role="tabpanel">
        <strong>
          <InlineText texto={step.title} />
        </strong>
        {step.text && (
          <p>
            <InlineText texto={step.text} />
          </p>
        )}
      </div>
      <div className="vb-ui-passos-navegar">
        <button type="button" disabled={open === 0} onClick={() => setOpen(open - 1)}>
          <ChevronLeft size={16} aria-hidden="true" /> Anterior
        </button>
        <span>
          {open + 1} de {count}
        </span>
        <button type="button" className="is-primario" disabled={open === count - 1} onClick={() => setOpen(open + 1)}>
          Seguinte <ChevronRight size={16} aria-hidden="true" />
        </button>
      </div>
    </BlockFrame>
  );
}

export function GroupsBlock({ c }: { c: RecordOf<'groups'> }) {
  return (
    <BlockFrame type="groups">
      <div className="vb-ui-grupos">
        {c.groups.map((group, i) => (
          <div key={i} className={`vb-ui-grupo-bloco is-${group.color}`}>
            <span className="vb-ui-grupo-nome">
              <InlineText texto={group.label} />
            </span>
            {group.items.length > 0 && (
              <span className="vb-ui-grupo-itens">
                {group.items.map((entry, j) => (
                  <span key={j}>{entry}</span>
                ))}
              </span>
            )}
          </div>
        ))}
      </div>
      <BlockNote text={c.caption} className="vb-ui-legenda-baixo" />
    </BlockFrame>
  );
}

const toneIcons = { info: Info, tip: Lightbulb, warning: CircleAlert, success: CircleCheck };

export function CalloutBlock({ c }: { c: RecordOf<'callout'> }) {
  const Icon = toneIcons[c.tone];
  return (
    <aside className={`vb-ui vb-ui-callout is-${c.tone}`}>
      <Icon className="vb-ui-callout-icone" aria-hidden="true" />
      <div>
        {c.title && (
          <strong>
            <InlineText texto={c.title} />
          </strong>
        )}
        <p>
          <InlineText texto={c.text} />
        </p>
      </div>
    </aside>
  );
}

export function CompareBlock({ c }: { c: RecordOf<'compare'> }) {
  return (
    <BlockFrame type="compare" title={c.title}>
      <div className="vb-ui-opcoes-lado" style={{ '--vb-ui-n': c.options.length } as CSSProperties}>
        {c.options.map((option, i) => {
          const seal = option.badge ?? (option.recommended ? 'Recomendada' : undefined);
          return (
            <article key={i} className={option.recommended ? 'vb-ui-opcao-cartao is-recomendada' : 'vb-ui-opcao-cartao'}>
              {seal && <span className="vb-ui-selo">{seal}</span>}
              <strong className="vb-ui-opcao-nome">
                <InlineText texto={option.name} />
              </strong>
              {option.price && <span className="vb-ui-opcao-preco">{option.price}</span>}
              {option.summary && (
                <p className="vb-ui-opcao-resumo">
                  <InlineText texto={option.summary} />
                </p>
              )}
              <Points className="vb-ui-pros" points={option.pros} positive />
              <Points className="vb-ui-contras" points={option.cons} positive={false} />
            </article>
          );
        })}
      </div>
      <BlockNote text={c.note} className="vb-ui-rodape" />
    </BlockFrame>
  );
}

function Points({ className, points, positive }: { className: string; points: string[]; positive: boolean }) {
  if (points.length === 0) return null;
  const Icon = positive ? Check : X;
  return (
    <ul className={className}>
      {points.map((point, i) => (
        <li key={i}>
          <Icon size={14} role="img" aria-label={positive ? 'A favor' : 'Contra'} />
          <InlineText texto={point} />
        </li>
      ))}
    </ul>
  );
}
