// A plan the agent puts to the user before it starts: approved as it is with "Começar", or edited
// step by step and sent back as a revised list.
import { Plus, X } from 'lucide-react';
import { useEffect, useId, useRef, useState, type FormEvent } from 'react';
import type { PlanItem, WorkQuestion } from '../../client/records';

export const maxPlanSteps = 8;
export const maxStepLength = 120;
export const startAnswer = 'Começar';

const cleanStep = (step: string) => step.replace(/\s+/g, ' ').trim();

// The answer that carries an edited plan: one "- step" line per step that says anything.
export function revisedPlanAnswer(steps: string[]): string {
  return ['Plano revisto:', ...steps.map(cleanStep).filter((step) => step !== '').map((step) => `- ${step}`)].join('\n');
}

export interface PlanApprovalCardProps {
  pergunta: WorkQuestion;
  plano: PlanItem[];
  busy: boolean;
  onResponder(text: string): Promise<boolean>;
}

export function PlanApprovalCard({ pergunta, plano, busy, onResponder }: PlanApprovalCardProps) {
  const [editing, setEditing] = useState(false);
  const [steps, setSteps] = useState(() => plano.map((item) => item.content));
  const primary = useRef<HTMLButtonElement>(null);
  const firstField = useRef<HTMLInputElement>(null);
  const titleId = useId();

  // Until the user edits, the steps follow the plan as the agent changes it.
  useEffect(() => {
    if (!editing) setSteps(plano.map((item) => item.content));
  }, [plano, editing]);

  useEffect(() => {
    const focused = document.activeElement;
    if (!focused || focused === document.body) primary.current?.focus();
  }, []);

  useEffect(() => {
    if (editing) firstField.current?.focus();
  }, [editing]);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    if (!editing) {
      await onResponder(startAnswer);
      return;
    }
    if (steps.every((step) => step.trim() === '')) return;
    if (await onResponder(revisedPlanAnswer(steps))) setEditing(false);
  };

  const cancel = () => {
    setSteps(plano.map((item) => item.content));
    setEditing(false);
  };

  return (
    <form className="vb-work-pergunta vb-work-plano-aprovar" aria-labelledby={titleId} onSubmit={(event) => void submit(event)}>
      <p id={titleId} className="vb-work-confirm-title">
        Plano para aprovar
      </p>
      {pergunta.texto && <p>{pergunta.texto}</p>}
      {editing ? (
        <>
          <ol className="vb-work-plano-editar">
            {steps.map((step, index) => (
              <li key={index}>
                <label className="vb-sr-only" htmlFor={`${titleId}-${index}`}>{`Passo ${index + 1}`}</label>
                <input
                  id={`${titleId}-${index}`}
                  ref={index === 0 ? firstField : undefined}
                  type="text"
                  value={step}
                  maxLength={maxStepLength}
                  autoComplete="off"
                  onChange={(event) => setSteps((was) => was.map((s, i) => (i === index ? event.target.value : s)))}
                />
                <button
                  type="button"
                  aria-label={`Tirar o passo ${index + 1}`}
                  title="Tirar este passo"
                  onClick={() => setSteps((was) => was.filter((_, i) => i !== index))}
                >
                  <X size={14} aria-hidden />
                </button>
              </li>
            ))}
          </ol>
          {steps.length < maxPlanSteps && (
            <button type="button" className="vb-work-plano-mais" onClick={() => setSteps((was) => [...was, ''])}>
              <Plus size={14} aria-hidden /> Acrescentar um passo
            </button>
          )}
          <div className="vb-work-confirm-actions">
            <button ref={primary} type="submit" className="is-primary" disabled={busy || steps.every((step) => step.trim() === '')}>
              Enviar alterações
            </button>
            <button type="button" onClick={cancel}>
              Cancelar
            </button>
          </div>
        </>
      ) : (
        <>
          <ol className="vb-work-plano-lista">
            {plano.map((item, index) => (
              <li key={index}>{item.content}</li>
            ))}
          </ol>
          <div className="vb-work-confirm-actions">
            <button ref={primary} type="submit" className="is-primary" disabled={busy}>
              Começar
            </button>
            <button type="button" onClick={() => setEditing(true)}>
              Editar o plano
            </button>
          </div>
        </>
      )}
    </form>
  );
}
