import { Check, ChevronRight, Loader2, X } from 'lucide-react';
import { memo, useState } from 'react';

export interface Step {
  label: string;
  ok?: boolean;
}

const verbs = new Set(['ler', 'listar', 'procurar', 'grep', 'abrir', 'editar', 'escrever']);

export function StepLabel({ label }: { label: string }) {
  if (label.startsWith('$ ')) return <code className="vb-code-step-code">{label.slice(2)}</code>;
  const blank = label.indexOf(' ');
  if (blank > 0 && verbs.has(label.slice(0, blank))) {
    return (
      <span>
        {label.slice(0, blank)} <code className="vb-code-step-code">{label.slice(blank + 1)}</code>
      </span>
    );
  }
  return <span>{label}</span>;
}

export function StepRow({ step }: { step: Step }) {
  const mark =
    step.ok === undefined ? (
      <Loader2 size={13} className="vb-spin" aria-label="a correr" />
    ) : step.ok ? (
      <Check size={13} aria-label="feito" />
    ) : (
      <X size={13} aria-label="falhou" />
    );
  return (
    <li className={step.ok === false ? 'vb-code-step is-failed' : 'vb-code-step'}>
      <span className="vb-code-step-mark">{mark}</span>
      <StepLabel label={step.label} />
    </li>
  );
}

// The thread regroups its steps whenever it changes; a group whose steps read the same is kept.
function sameSteps(a: { steps: readonly Step[] }, b: { steps: readonly Step[] }): boolean {
  return a.steps.length === b.steps.length && a.steps.every((step, k) => step.label === b.steps[k].label && step.ok === b.steps[k].ok);
}

export const StepGroup = memo(function StepGroup({ steps }: { steps: readonly Step[] }) {
  const [open, setOpen] = useState(false);
  const failed = steps.filter((step) => step.ok === false).length;
  const list = (
    <ul className="vb-code-steps">
      {steps.map((step, index) => (
        <StepRow key={index} step={step} />
      ))}
    </ul>
  );
  if (steps.length < 3 && failed === 0) return list;
  const current = steps.find((step) => step.ok === undefined) ?? steps.at(-1);
  return (
    <div className={failed > 0 ? 'vb-code-step-group tem-falha' : 'vb-code-step-group'}>
      <button type="button" className="vb-code-step-heading" aria-expanded={open} onClick={() => setOpen(!open)}>
        <ChevronRight size={13} className={open ? 'is-open' : undefined} aria-hidden="true" />
        <span>
          {steps.length} {steps.length === 1 ? 'passo' : 'passos'}
        </span>
        {failed > 0 ? (
          <span className="vb-code-step-failures">
            {failed} {failed === 1 ? 'falhou' : 'falharam'}
          </span>
        ) : null}
        {!open && current ? (
          <span className="vb-code-step-current">
            <StepLabel label={current.label} />
          </span>
        ) : null}
      </button>
      {open ? list : null}
    </div>
  );
}, sameSteps);
