// The thread's place while a conversation opens.
export function OpeningSkeleton() {
  return (
    <div className="vb-thread" aria-busy="true">
      <span className="vb-sr-only" role="status">
        A abrir a conversa…
      </span>
      <div className="vb-esqueleto is-pedido" />
      <div className="vb-esqueleto" />
      <div className="vb-esqueleto" />
      <div className="vb-esqueleto is-curto" />
    </div>
  );
}
