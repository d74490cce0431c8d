// "Pesquisar em tudo": titles and messages of every conversation. The query waits for a pause in
// the typing, and an answer to a query that has since changed is dropped.
import { LoaderCircle, MessageSquare, Search, X } from 'lucide-react';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { AnswerTooLarge } from '../../app/answer-bounds';
import { displayTitle } from '../../app/conversation-title';
import { useTransport } from '../../app/providers';
import { ModalSheet } from '../../app/ui/ModalSheet';
import { ShowMore } from '../../app/ui/ShowMore';
import { useShownCount } from '../../app/ui/use-shown-count';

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

// A snippet is a short excerpt: anything longer is clipped before it is kept or drawn.
export const snippetChars = 300;
// Hits drawn at first, and added by each "Mostrar mais", per section.
export const hitsPerDraw = 50;

const clipped = (text: unknown) => (typeof text === 'string' && text.length > snippetChars ? `${text.slice(0, snippetChars)}…` : text);

function readAnswer(query: string, reply: unknown): Answer {
  const record = (reply && typeof reply === 'object' ? reply : {}) as Record<string, unknown>;
  const messages = listOf<MessageHit>(record.messages, (m) => typeof m.id === 'string' && typeof m.conversationId === 'string');
  return {
    query,
    conversations: listOf<ConversationHit>(record.conversations, (c) => typeof c.id === 'string'),
    messages: messages.map((hit) => ({ ...hit, snippet: clipped(hit.snippet) as string, conversationTitle: clipped(hit.conversationTitle) as string })),
  };
}

// One section of hits, drawn `hitsPerDraw` at a time.
function HitSection<T>({ label, hits, draw }: { label: string; hits: T[]; draw(hit: T): ReactNode }) {
  const shown = useShownCount(hitsPerDraw);
  if (hits.length === 0) return null;
  return (
    <section className="vb-gsearch-seccao" aria-label={label}>
      <h3 className="vb-gsearch-titulo">{label}</h3>
      {hits.slice(0, shown.count).map(draw)}
      <ShowMore hidden={hits.length - shown.count} onMore={shown.more} />
    </section>
  );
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
  const [failure, setFailure] = useState<string | null>(null);
  const field = useRef<HTMLInputElement>(null);
  const query = text.trim();

  // Text brought from the sidebar's search starts selected, so typing replaces it.
  useEffect(() => field.current?.select(), []);

  useEffect(() => {
    if (query.length < minQuery) {
      setAnswer(null);
      setFailure(null);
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
          setFailure(null);
          setWaiting(false);
        },
        (error: unknown) => {
          if (!current) return;
          // An answer past its bound says so where the hits would be; other failures stay quiet.
          if (error instanceof AnswerTooLarge) {
            setAnswer(null);
            setFailure(error.message);
          }
          setWaiting(false);
        },
      );
    }, searchDelayMs);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [transport, query]);

  let body;
  if (failure && query.length >= minQuery) {
    body = (
      <p className="vb-gsearch-vazio" role="alert">
        {failure}
      </p>
    );
  } else if (!answer && query.length < minQuery) {
    body = <p className="vb-gsearch-vazio">Escreve para pesquisar nos títulos e no conteúdo.</p>;
  } else if (answer && answer.conversations.length === 0 && answer.messages.length === 0) {
    body = <p className="vb-gsearch-vazio">Sem resultados para «{answer.query}».</p>;
  } else if (answer) {
    body = (
      <>
        <HitSection
          key={`c:${answer.query}`}
          label="Conversas"
          hits={answer.conversations}
          draw={(hit) => (
            <button key={hit.id} type="button" className="vb-gsearch-item" onClick={() => onOpen(hit.id)}>
              <MessageSquare size={14} aria-hidden />
              <span className="vb-gsearch-nome">{displayTitle(hit.title)}</span>
            </button>
          )}
        />
        <HitSection
          key={`m:${answer.query}`}
          label="Mensagens"
          hits={answer.messages}
          draw={(hit) => (
            <button key={hit.id} type="button" className="vb-gsearch-item" onClick={() => onOpen(hit.conversationId, hit.id)}>
              <span className="vb-gsearch-nome">{displayTitle(hit.conversationTitle)}</span>
              <span className="vb-gsearch-excerto">{hit.snippet}</span>
            </button>
          )}
        />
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
