// The user, in control, went to a site the task may not visit: open it (and let the agent use it
// too) or stay.
import { hostOf } from './live-records';

export function SiteAuthorisation({ origin, busy, onAnswer }: { origin: string; busy: boolean; onAnswer(accept: boolean): void }) {
  return (
    <div className="vb-live-site" role="alertdialog" aria-label="Autorizar um site novo">
      <p className="vb-live-site-title">Autorizar um site novo</p>
      <p>
        <strong>{hostOf(origin)}</strong> não está autorizado nesta tarefa. Autorizar e abrir? O agente também passa a poder usá-lo.
      </p>
      <div className="vb-live-actions">
        <button type="button" disabled={busy} onClick={() => onAnswer(false)}>
          Cancelar
        </button>
        <button type="button" className="is-primary" disabled={busy} onClick={() => onAnswer(true)}>
          Autorizar e abrir
        </button>
      </div>
    </div>
  );
}
