import { approvalQuestion } from '../approval-texts';
import type { PendingQuestion } from '../use-approval-queue';
import { ApprovalButtons } from './ApprovalButtons';

export interface CodeApprovalCardProps {
  question: PendingQuestion;
  reviewOpen: boolean;
  onReview(): void;
  onAnswer(approved: boolean, always?: boolean): void;
}

export function CodeApprovalCard({ question, reviewOpen, onReview, onAnswer }: CodeApprovalCardProps) {
  return (
    <section className="vb-code-approval" aria-label="A aguardar a tua aprovação">
      <p className="vb-code-approval-question">{approvalQuestion(question.request)}</p>
      <code className="vb-code-approval-summary">{question.request.summary}</code>
      <div className="vb-code-approval-row">
        {reviewOpen ? null : (
          <button type="button" className="vb-code-link" onClick={onReview}>
            Ver
          </button>
        )}
        <ApprovalButtons question={question} onAnswer={onAnswer} />
      </div>
    </section>
  );
}
