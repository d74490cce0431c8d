// The task's plan: each item with its state, under a heading that counts the items done.
import { Check, Circle, CircleDot } from 'lucide-react';
import type { PlanItem } from '../../client/records';

const stateTexts: Record<PlanItem['status'], string> = {
  completed: ' (feito)',
  in_progress: ' (em curso)',
  pending: ' (por fazer)',
};

function StateIcon({ status }: { status: PlanItem['status'] }) {
  if (status === 'completed') return <Check size={14} aria-hidden />;
  if (status === 'in_progress') return <CircleDot size={14} aria-hidden />;
  return <Circle size={14} aria-hidden />;
}

export function PlanList({ itens, aberto = true, recolhivel = true }: { itens: PlanItem[]; aberto?: boolean; recolhivel?: boolean }) {
  if (itens.length === 0) return null;
  const done = itens.filter((item) => item.status === 'completed').length;
  const heading = `Plano ${done}/${itens.length}`;
  const list = (
    <ol className="vb-work-plano">
      {itens.map((item, index) => (
        <li key={index} data-estado={item.status}>
          <StateIcon status={item.status} />
          <span>{item.content}</span>
          <span className="vb-sr-only">{stateTexts[item.status] ?? stateTexts.pending}</span>
        </li>
      ))}
    </ol>
  );
  if (!recolhivel) {
    return (
      <section className="vb-work-plano-bloco" aria-label={heading}>
        <h3 className="vb-work-plano-titulo">{heading}</h3>
        {list}
      </section>
    );
  }
  return (
    <details className="vb-work-plano-bloco" open={aberto}>
      <summary className="vb-work-plano-titulo">{heading}</summary>
      {list}
    </details>
  );
}
