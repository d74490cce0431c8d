import { PageFrame } from '../frame/PageFrame';
import type { AppShell } from '../frame/shell';
import type { ConversationFailure } from './use-app-router';

export const conversationGoneText = 'Esta conversa já não existe.';

export interface ConversationFrameProps {
  shell: AppShell;
  // Null while the conversation is read.
  failure: ConversationFailure | null;
  onRetry(): void;
}

// The frame shown while a conversation is read, or after reading it failed. Asking again for a
// conversation the service no longer has cannot help, so only a connection failure offers it.
export function ConversationFrame({ shell, failure, onRetry }: ConversationFrameProps) {
  if (failure === null) {
    return (
      <PageFrame shell={shell} title="A abrir conversa…">
        <p className="text-muted-foreground" role="status">
          A carregar as mensagens.
        </p>
      </PageFrame>
    );
  }
  if (failure === 'gone') {
    return (
      <PageFrame shell={shell} title="Não foi possível abrir a conversa">
        <p role="alert">{conversationGoneText}</p>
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
