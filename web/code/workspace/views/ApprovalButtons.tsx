import { alwaysLabel } from '../../permissions/decide';
import type { PendingQuestion } from '../use-approval-queue';

export function ApprovalButtons({ question, onAnswer }: { question: PendingQuestion; onAnswer(approved: boolean, always?: boolean): void }) {
  return (
    <div className="vb-code-approval-buttons">
      <button type="button" className="vb-code-button" onClick={() => onAnswer(false)}>
        Recusar
      </button>
      <button type="button" className="vb-code-button" title={alwaysLabel(question.request)} onClick={() => onAnswer(true, true)}>
        Sempre nesta sessão
      </button>
      <button type="button" className="vb-code-button is-primary" onClick={() => onAnswer(true)}>
        Aprovar
      </button>
    </div>
  );
}
