import { PageFrame } from '../frame/PageFrame';
import type { AppShell } from '../frame/shell';

// The frame shown while a conversation is read, or after reading it failed.
export function ConversationFrame({ shell, loading, onRetry }: { shell: AppShell; loading: boolean; onRetry(): void }) {
  if (loading) {
    return (
      <PageFrame shell={shell} title="A abrir conversa…">
        <p className="text-muted-foreground" role="status">
          A carregar as mensagens.
        </p>
      </PageFrame>
    );
  }
  return (
    <PageFrame shell={shell} title="Não foi possível abrir a conversa">
      <p role="alert">Verifica a ligação e tenta novamente.</p>
      <button type="button" className="vb-settings-secondary" onClick={onRetry}>
        Tentar novamente
      </button>
    </PageFrame>
  );
}
