// After the user signed in on a site, the offer to keep that signed-in session for later tasks.
import { hostOf } from './live-records';

export function KeepSessionOffer({ origin, busy, onAnswer }: { origin: string; busy: boolean; onAnswer(keep: boolean): void }) {
  return (
    <div className="vb-live-sessao" role="group" aria-label="Manter sessão iniciada">
      <p>
        <strong>{`Manter sessão iniciada em ${hostOf(origin)}?`}</strong> As cookies deste site ficam guardadas e cifradas no servidor (30
        dias), separadas do teu browser, para tarefas futuras neste site. O modelo nunca as vê. Podes apagá-las nas Definições.
      </p>
      <div className="vb-live-actions">
        <button type="button" disabled={busy} onClick={() => onAnswer(false)}>
          Agora não
        </button>
        <button type="button" className="is-primary" disabled={busy} onClick={() => onAnswer(true)}>
          Manter sessão iniciada
        </button>
      </div>
    </div>
  );
}
