import { ErroDoServidor, failedOnTheWay } from '../server-error';

// Shown when the account cannot be loaded from the service: either the request got no answer, or
// the service answered with an error, whose status is named so the user does not check a
// connection that works.
export function OfflineCard({ serverUrl, failure, onRetry }: { serverUrl: string; failure: unknown; onRetry(): void }) {
  const answered = !failedOnTheWay(failure);
  return (
    <div className="vb-offline">
      <div className="vb-offline-card">
        <p className="vb-offline-title">{answered ? 'O servidor respondeu com um erro.' : 'Não foi possível ligar ao servidor.'}</p>
        {answered && failure instanceof ErroDoServidor && <p className="vb-offline-sub">Código do erro: {failure.status}</p>}
        <p className="vb-offline-sub">Servidor: {serverUrl}</p>
        <button type="button" className="vb-offline-retry" onClick={onRetry}>
          Tentar de novo
        </button>
      </div>
    </div>
  );
}
