// The plain forms of the cards a task view places: the pending action, the question and the
// takeover request. Each says in words what the record holds and offers the decision; the full
// cards replace these one by one.
import type { WorkQuestion } from '../client/records';
import type { CloudPendingAction } from '../client/task-records';

// The action waiting for a decision, said plainly, with its deadline.
export function PendingActionCard({
  action,
  screenshot,
  secondsLeft,
  busy,
  onDecide,
}: {
  action: CloudPendingAction;
  screenshot: string | null;
  secondsLeft: number | null;
  busy: boolean;
  onDecide(decision: 'approve' | 'deny'): void;
}) {
  const high = action.risk === 'high';
  const what = [action.label || action.text || action.name, action.site].filter(Boolean).join(' · ');
  const expired = secondsLeft !== null && secondsLeft <= 0;
  return (
    <div className={high ? 'vb-work-confirm is-high' : 'vb-work-confirm'} role="group" aria-label="Aprovação pedida">
      <p className="vb-work-confirm-title">{high ? 'Confirmação reforçada' : 'Aprovação pedida'}</p>
      <p>
        {`O agente quer ${action.action || 'agir'}`}
        {what && <strong>{` ${what}`}</strong>}
      </p>
      {screenshot && <img className="vb-work-confirm-shot" src={`data:image/jpeg;base64,${screenshot}`} alt="Captura do browser VeboWork" />}
      {action.value && <p className="vb-work-confirm-detail">{action.value}</p>}
      {action.detail && <p className="vb-work-confirm-detail">{action.detail}</p>}
      {secondsLeft !== null && (
        <p className="vb-work-confirm-prazo">{expired ? 'A aprovação expirou.' : `Expira em ${Math.floor(secondsLeft / 60)}:${String(secondsLeft % 60).padStart(2, '0')}`}</p>
      )}
      <div className="vb-work-confirm-actions">
        <button type="button" disabled={busy || action.approved !== undefined} onClick={() => onDecide('deny')}>
          Recusar
        </button>
        <button
          type="button"
          className={high ? 'is-primary is-danger' : 'is-primary'}
          disabled={busy || expired || action.approved !== undefined}
          onClick={() => onDecide('approve')}
        >
          Permitir
        </button>
      </div>
    </div>
  );
}

// An open question (or a plan put to the user): its options answer at once; any other answer
// goes through the composer.
export function QuestionCard({ question, busy, onAnswer }: { question: WorkQuestion; busy: boolean; onAnswer(text: string): void }) {
  const plan = question.origem === 'plano';
  return (
    <div className={plan ? 'vb-work-pergunta vb-work-plano-aprovar' : 'vb-work-pergunta'} role="group" aria-label={plan ? 'Plano para aprovar' : 'Pergunta do agente'}>
      <p>{question.texto}</p>
      {plan ? (
        <button type="button" className="is-primary" disabled={busy} onClick={() => onAnswer('Aprovo o plano.')}>
          Aprovar o plano
        </button>
      ) : (
        question.opcoes?.map((option) => (
          <button key={option} type="button" disabled={busy} onClick={() => onAnswer(option)}>
            {option}
          </button>
        ))
      )}
      <p className="vb-work-pergunta-nota">Ou responde no campo de mensagem.</p>
    </div>
  );
}

const signInReason = /\b(inici(e|ar|a)s?\s+sess[ãa]o|login|entrar|autentica|palavra-passe|password|credenciais)/i;

export function TakeoverCard({ request, canTake, onTake }: { request: { motivo: string; site: string }; canTake: boolean; onTake(): void }) {
  return (
    <div className="vb-work-assumir" role="group" aria-label="O agente precisa de ti">
      <p className="vb-work-confirm-title">{`O agente precisa de ti${request.site ? ` em ${request.site}` : ''}`}</p>
      {request.motivo && <p>{request.motivo}</p>}
      <p>Fazes esse passo no browser da tarefa e devolves-lho. O agente fica em pausa, os prazos também, e nunca vê o que escreves.</p>
      {canTake && (
        <button type="button" className="is-primary" onClick={onTake}>
          {signInReason.test(request.motivo) ? 'Entrar' : 'Assumir o browser'}
        </button>
      )}
    </div>
  );
}
