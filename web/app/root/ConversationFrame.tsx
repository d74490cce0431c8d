import { PageFrame } from '../frame/PageFrame';
import type { AppShell } from '../frame/shell';
import type { ConversationFailure } from './use-app-router';

export const conversationGoneText = 'Esta conversa já não existe.';

function answeredErrorText(status: number | null): string {
  const named = status === null ? '' : ` (código ${status})`;
  return `O servidor respondeu com um erro${named}. Tenta novamente.`;
}

export interface ConversationFrameProps {
  shell: AppShell;
  // Null while the conversation is read.
  failure: ConversationFailure | null;
  onRetry(): void;
}

// The frame shown while a conversation is read, or after reading it failed. Asking again for a
// conversation the service no longer has cannot help, so only the other failures offer it; an
// error the service answered with is named as such, not as a connection to check.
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
  if (failure.kind === 'gone') {
    return (
      <PageFrame shell={shell} title="Não foi possível abrir a conversa">
        <p role="alert">{conversationGoneText}</p>
      </PageFrame>
    );
  }
  return (
    <PageFrame shell={shell} title="Não foi possível abrir a conversa">
      <p role="alert">{failure.kind === 'answered' ? answeredErrorText(failure.status) : 'Verifica a ligação e tenta novamente.'}</p>
      <button type="button" className="vb-settings-secondary" onClick={onRetry}>
        Tentar novamente
      </button>
    </PageFrame>
  );
}
