// "Pesquisar em tudo": titles and messages of every conversation. The query waits for a pause in
// the typing, and an answer to a query that has since changed is dropped.
import { LoaderCircle, MessageSquare, Search, X } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { displayTitle } from '../../app/conversation-title';
import { useTransport } from '../../app/providers';
import { ModalSheet } from '../../app/ui/ModalSheet';

export const searchDelayMs = 250;
const minQuery = 2;

interface ConversationHit {
  id: string;
  title: string;
}

interface MessageHit {
  id: string;
  conversationId: string;
  conversationTitle: string;
  snippet: string;
}

interface Answer {
  query: string;
  conversations: ConversationHit[];
  messages: MessageHit[];
}

function listOf<T>(value: unknown, valid: (item: Record<string, unknown>) => boolean): T[] {
  return Array.isArray(value) ? (value.filter((item) => item && typeof item === 'object' && valid(item)) as T[]) : [];
}

function readAnswer(query: string, reply: unknown): Answer {
  const record = (reply && typeof reply === 'object' ? reply : {}) as Record<string, unknown>;
  return {
    query,
    conversations: listOf<ConversationHit>(record.conversations, (c) => typeof c.id === 'string'),
    messages: listOf<MessageHit>(record.messages, (m) => typeof m.id === 'string' && typeof m.conversationId === 'string'),
  };
}

export interface GlobalSearchProps {
  inicial?: string;
  onClose(): void;
  onOpen(conversationId: string, messageId?: string): void;
}

export function GlobalSearch({ inicial = '', onClose, onOpen }: GlobalSearchProps) {
  const transport = useTransport();
  const [text, setText] = useState(inicial);
  const [answer, setAnswer] = useState<Answer | null>(null);
  const [waiting, setWaiting] = useState(false);
  const field = useRef<HTMLInputElement>(null);
  const query = text.trim();

  // Text brought from the sidebar's search starts selected, so typing replaces it.
  useEffect(() => field.current?.select(), []);

  useEffect(() => {
    if (query.length < minQuery) {
      setAnswer(null);
      setWaiting(false);
      return;
    }
    let current = true;
    setWaiting(true);
    const timer = setTimeout(() => {
      transport.conversations.searchAll(query).then(
        (reply) => {
          if (!current) return;
          setAnswer(readAnswer(query, reply));
          setWaiting(false);
        },
        () => {
          if (current) setWaiting(false);
        },
      );
    }, searchDelayMs);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [transport, query]);

  let body;
  if (!answer && query.length < minQuery) {
    body = <p className="vb-gsearch-vazio">Escreve para pesquisar nos títulos e no conteúdo.</p>;
  } else if (answer && answer.conversations.length === 0 && answer.messages.length === 0) {
    body = <p className="vb-gsearch-vazio">Sem resultados para «{answer.query}».</p>;
  } else if (answer) {
    body = (
      <>
        {answer.conversations.length > 0 && (
          <section className="vb-gsearch-seccao" aria-label="Conversas">
            <h3 className="vb-gsearch-titulo">Conversas</h3>
            {answer.conversations.map((hit) => (
              <button key={hit.id} type="button" className="vb-gsearch-item" onClick={() => onOpen(hit.id)}>
                <MessageSquare size={14} aria-hidden />
                <span className="vb-gsearch-nome">{displayTitle(hit.title)}</span>
              </button>
            ))}
          </section>
        )}
        {answer.messages.length > 0 && (
          <section className="vb-gsearch-seccao" aria-label="Mensagens">
            <h3 className="vb-gsearch-titulo">Mensagens</h3>
            {answer.messages.map((hit) => (
              <button key={hit.id} type="button" className="vb-gsearch-item" onClick={() => onOpen(hit.conversationId, hit.id)}>
                <span className="vb-gsearch-nome">{displayTitle(hit.conversationTitle)}</span>
                <span className="vb-gsearch-excerto">{hit.snippet}</span>
              </button>
            ))}
          </section>
        )}
      </>
    );
  }

  return (
    <ModalSheet open head={false} label="Pesquisar em tudo" className="vb-modal vb-gsearch" onClose={onClose}>
      <div className="vb-gsearch-barra">
        <Search size={16} aria-hidden />
        <input
          ref={field}
          className="vb-gsearch-input"
          type="search"
          autoFocus
          placeholder="Pesquisar em todas as conversas…"
          aria-label="Pesquisar em todas as conversas"
          value={text}
          onChange={(event) => setText(event.target.value)}
        />
        {waiting && <LoaderCircle size={16} className="vb-spin" aria-label="A pesquisar" />}
        <button type="button" className="vb-modal-close" aria-label="Fechar" onClick={onClose}>
          <X size={16} aria-hidden />
        </button>
      </div>
      <div className="vb-modal-body vb-gsearch-corpo">{body}</div>
    </ModalSheet>
  );
}
