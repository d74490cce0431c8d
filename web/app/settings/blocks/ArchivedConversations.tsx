// The archived conversations: open one, or bring it back to the list.
import { Archive, LoaderCircle, RotateCcw } from 'lucide-react';
import { useState } from 'react';
import { toast } from '../../ui/toast';
import { jsonInit, type AuthedFetch } from '../authed-fetch';
import { LoadFailedNote } from './LoadFailedNote';
import { useServiceList } from './use-service-list';

interface ArchivedConversation {
  id: string;
  title: string;
}

export function ArchivedConversations({ pedir, abrir }: { pedir: AuthedFetch; abrir(id: string): void }) {
  // A failed read keeps a list read before.
  const { items: conversations, setItems: setConversations, failed, read, mounted: live } = useServiceList<ArchivedConversation>(
    pedir,
    '/api/conversations?archived=true',
    'conversations',
  );
  const [restoring, setRestoring] = useState<string | null>(null);

  const restore = async (id: string) => {
    setRestoring(id);
    try {
      const response = await pedir(`/api/conversations/${encodeURIComponent(id)}`, jsonInit('PATCH', { archived: false }));
      if (!response.ok) throw new Error();
      if (live.current) setConversations((list) => list?.filter((c) => c.id !== id) ?? null);
      toast.info('Conversa de volta à lista.');
    } catch {
      toast.error('Não foi possível desarquivar. Tenta outra vez.');
    } finally {
      if (live.current) setRestoring((current) => (current === id ? null : current));
    }
  };

  let body;
  if (failed) {
    body = <LoadFailedNote onRetry={() => void read()} />;
  } else if (conversations === null) {
    body = <LoaderCircle size={16} className="vb-spin" aria-label="A carregar" />;
  } else if (conversations.length === 0) {
    body = <p className="vb-def-nota">Nenhuma conversa arquivada.</p>;
  } else {
    body = (
      <ul className="vb-def-lista">
        {conversations.map((conversation) => (
          <li key={conversation.id}>
            <Archive size={16} aria-hidden="true" />
            <button type="button" className="vb-def-lista-titulo" onClick={() => abrir(conversation.id)}>
              {conversation.title || 'Sem título'}
            </button>
            <button
              type="button"
              className="vb-def-botao"
              disabled={restoring === conversation.id}
              onClick={() => void restore(conversation.id)}
            >
              {restoring === conversation.id ? (
                <LoaderCircle size={14} className="vb-spin" aria-hidden="true" />
              ) : (
                <RotateCcw size={14} aria-hidden="true" />
              )}
              Desarquivar
            </button>
          </li>
        ))}
      </ul>
    );
  }

  return (
    <div className="vb-def-bloco" data-definicao="data.arquivadas">
      <div className="vb-preference-text">
        <strong className="vb-def-bloco-titulo">Conversas arquivadas</strong>
        <small>Saem da lista, mas não se apagam. Podes trazê-las de volta.</small>
      </div>
      {body}
    </div>
  );
}
