import { X } from 'lucide-react';
import { approvalQuestion } from '../approval-texts';
import { folderName } from '../labels';
import type { ChangeItem } from '../thread-items';
import type { PendingQuestion } from '../use-approval-queue';
import { ApprovalButtons } from './ApprovalButtons';
import { DiffView, PathLabel } from './DiffView';

export interface ReviewPanelProps {
  question: PendingQuestion | null;
  changes: readonly ChangeItem[];
  selectedId: string | null;
  busy: boolean;
  folder: string | null;
  branch: string | null;
  phoneOnline: boolean;
  onSelect(id: string): void;
  onUndo(id: string): void;
  onAnswer(approved: boolean, always?: boolean): void;
  onClose(): void;
}

export function ReviewPanel(props: ReviewPanelProps) {
  const { question, changes, busy, folder } = props;
  const selected = changes.find((change) => change.id === props.selectedId) ?? changes.at(-1);
  return (
    <aside className="vb-code-review" aria-label="Revisão" data-side-panel="review">
      <header className="vb-code-review-heading">
        <h2>{question ? 'Por aprovar' : `Alterações ${changes.length}`}</h2>
        <button type="button" className="vb-code-icon-button" aria-label="Fechar revisão" onClick={props.onClose}>
          <X size={14} aria-hidden="true" />
        </button>
      </header>
      {question ? (
        <div className="vb-code-review-question">
          <p>{approvalQuestion(question.request)}</p>
          <code className="vb-code-approval-summary">{question.request.summary}</code>
          {question.request.patch ? (
            <DiffView path={question.request.patch.caminho} before={question.request.patch.antes} after={question.request.patch.depois} />
          ) : question.request.detail !== undefined ? (
            <pre className="vb-code-review-detail">{question.request.detail}</pre>
          ) : null}
          <ApprovalButtons question={question} onAnswer={props.onAnswer} />
        </div>
      ) : null}
      {changes.length > 0 ? (
        <div className="vb-code-review-changes">
          {question ? <p className="vb-code-muted">Nesta conversa · {changes.length}</p> : null}
          <h3>Alterações desta conversa</h3>
          <ul>
            {changes.map((change) => (
              <li key={change.id}>
                <button
                  type="button"
                  className="vb-code-review-change"
                  aria-current={change === selected ? 'true' : undefined}
                  onClick={() => props.onSelect(change.id)}
                >
                  <PathLabel path={change.caminho} />
                  {change.revertida ? <span className="vb-code-change-undone">Desfeita</span> : null}
                </button>
              </li>
            ))}
          </ul>
          {selected ? (
            <div className="vb-code-review-selected">
              <DiffView path={selected.caminho} before={selected.antes} after={selected.depois} from={selected.span?.line} />
              {selected.revertida ? null : (
                <button type="button" className="vb-code-button" disabled={busy} onClick={() => props.onUndo(selected.id)}>
                  Desfazer alteração
                </button>
              )}
            </div>
          ) : null}
        </div>
      ) : question ? null : (
        <div className="vb-code-review-empty">
          <p>Sem alterações</p>
          <p>Vê os ficheiros alterados, compara o antes e o depois e aprova cada passo.</p>
        </div>
      )}
      <dl className="vb-code-review-project">
        <dt>Projeto</dt>
        <dd>
          {folder ? (
            <>
              <span>{folderName(folder)}</span> <span className="vb-code-muted">{folder}</span>
            </>
          ) : (
            'Nenhuma pasta aberta'
          )}
        </dd>
        {props.branch ? (
          <>
            <dt>Ramo</dt>
            <dd>{props.branch}</dd>
          </>
        ) : null}
        <dt>Telemóvel</dt>
        <dd>{props.phoneOnline ? 'Disponível' : 'Desligado'}</dd>
      </dl>
    </aside>
  );
}
