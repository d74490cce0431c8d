// Shown when the account cannot be loaded from the service.
export function OfflineCard({ serverUrl, onRetry }: { serverUrl: string; onRetry(): void }) {
  return (
    <div className="vb-offline">
      <div className="vb-offline-card">
        <p className="vb-offline-title">Não foi possível ligar ao servidor.</p>
        <p className="vb-offline-sub">Servidor: {serverUrl}</p>
        <button type="button" className="vb-offline-retry" onClick={onRetry}>
          Tentar de novo
        </button>
      </div>
    </div>
  );
}
