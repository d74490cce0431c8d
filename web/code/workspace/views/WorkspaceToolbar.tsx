import { GitBranch, Plus, Smartphone } from 'lucide-react';
import { useState } from 'react';
import { folderName } from '../labels';

export interface WorkspaceToolbarProps {
  folder: string | null;
  branch: string | null;
  phoneOnline: boolean;
  threadEmpty: boolean;
  // The blank workspace asks once more before it empties its thread.
  confirmNew: boolean;
  busy: boolean;
  asking: boolean;
  changes: number;
  reviewOpen: boolean;
  onNew(): void;
  onReview(): void;
}

export function WorkspaceToolbar(props: WorkspaceToolbarProps) {
  const [confirming, setConfirming] = useState(false);
  const { asking, changes } = props;
  const reviewLabel = asking ? 'Rever alterações (1 por aprovar)' : changes > 0 ? `Rever alterações (${changes})` : 'Rever alterações';
  return (
    <div className="vb-code-toolbar">
      {props.folder ? <span className="vb-code-toolbar-folder">{folderName(props.folder)}</span> : null}
      {props.branch ? (
        <span className="vb-code-branch" title={`Ramo ${props.branch}`}>
          <GitBranch size={12} aria-hidden="true" /> {props.branch}
        </span>
      ) : null}
      {props.phoneOnline ? (
        <span className="vb-code-phone" title="Sessão disponível na app móvel">
          <Smartphone size={12} aria-hidden="true" /> Disponível no telemóvel
        </span>
      ) : null}
      <span className="vb-code-toolbar-gap" />
      {props.threadEmpty ? null : (
        <button
          type="button"
          className="vb-code-button"
          title="Nova conversa neste projeto"
          disabled={props.busy}
          onBlur={() => setConfirming(false)}
          onClick={() => {
            if (props.confirmNew && !confirming) return setConfirming(true);
            setConfirming(false);
            props.onNew();
          }}
        >
          <Plus size={13} aria-hidden="true" /> {confirming ? 'Confirmar nova conversa' : 'Nova conversa'}
        </button>
      )}
      <button type="button" className="vb-code-review-toggle" title="Rever alterações" aria-label={reviewLabel} aria-pressed={props.reviewOpen} onClick={props.onReview}>
        Rever
        {asking ? <span className="vb-code-dot" aria-hidden="true" /> : changes > 0 ? <span className="vb-code-badge" aria-hidden="true">{changes}</span> : null}
      </button>
    </div>
  );
}
