export function LoadFailedNote({ onRetry }: { onRetry(): void }) {
  return (
    <p className="vb-def-nota" role="alert">
      Não foi possível carregar.{' '}
      <button type="button" className="vb-def-link" onClick={onRetry}>
        Tentar outra vez
      </button>
    </p>
  );
}
