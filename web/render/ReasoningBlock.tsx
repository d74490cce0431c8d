// The model's reasoning, shown apart from the answer: live while it streams (following its end),
// then closed with the time it took. Its record outlives the component, so a message that
// re-renders elsewhere keeps its duration and its open state.
import { Brain, ChevronRight } from 'lucide-react';
import { memo, useEffect, useLayoutEffect, useRef, useState, type SyntheticEvent } from 'react';
import { reasoningShown } from './bounds';
import { Fold } from './Fold';
import { reasoningBlockState } from './reasoning-memory';

// Within this distance of the bottom the body follows the end of the text.
const followZonePx = 24;

interface ReasoningBlockProps {
  content: string;
  closed: boolean;
  chave?: string;
}

const EarlierParagraphs = memo(function EarlierParagraphs({ text }: { text: string }) {
  return text
    .split(/\n{2,}/)
    .filter((piece) => piece !== '')
    .map((piece, i) => (
      <p key={i} className="vb-think-par">
        {piece}
      </p>
    ));
});

export function ReasoningBlock({ content, closed, chave }: ReasoningBlockProps) {
  const live = !closed;
  const [record] = useState(() => reasoningBlockState(chave, live));
  const [segundos, setSegundos] = useState(record.segundos);
  const [aberto, setAberto] = useState(record.aberto ?? live);
  // A long reasoning shows a bounded piece at a time (see bounds.ts).
  const [pieces, setPieces] = useState(1);
  const body = useRef<HTMLDivElement>(null);
  const following = useRef(true);
  const lastTop = useRef(0);

  useEffect(() => {
    if (!closed) return;
    if (record.inicio !== null && record.segundos === null) {
      record.segundos = Math.max(1, Math.round((Date.now() - record.inicio) / 1000));
      setSegundos(record.segundos);
    }
    if (record.aberto === null) {
      // A reader who was watching the end lets it collapse; one who scrolled back keeps it open.
      if (following.current) setAberto(false);
      else {
        record.aberto = true;
        setAberto(true);
      }
    }
  }, [closed, record]);

  useLayoutEffect(() => {
    const element = body.current;
    if (!live || !element) return;
    const distance = element.scrollHeight - element.scrollTop - element.clientHeight;
    if (distance >= followZonePx && element.scrollTop < lastTop.current - 1) following.current = false;
    if (following.current) {
      element.scrollTop = element.scrollHeight;
      lastTop.current = element.scrollTop;
    }
  }, [content, live]);

  const onScroll = () => {
    const element = body.current;
    if (!element) return;
    const distance = element.scrollHeight - element.scrollTop - element.clientHeight;
    if (distance < followZonePx) following.current = true;
    else if (element.scrollTop < lastTop.current - 1) following.current = false;
    lastTop.current = element.scrollTop;
  };

  const onToggle = (event: SyntheticEvent<HTMLDetailsElement>) => {
    const open = event.currentTarget.open;
    if (open === aberto) return;
    record.aberto = open;
    setAberto(open);
  };

  const title = live
    ? 'A pensar…'
    : segundos !== null
      ? `Pensou durante ${segundos} s`
      : 'Pensou antes de responder';
  const liveClass = live ? ' is-live' : '';

  if (content.trim() === '') {
    return (
      <div className={`vb-think vb-think-vazio${liveClass}`} role="status">
        <Brain size={15} aria-hidden />
        <span className="vb-think-titulo">{title}</span>
      </div>
    );
  }

  const end = reasoningShown(content, pieces);
  const shown = end < content.length ? content.slice(0, end) : content;
  const split = shown.lastIndexOf('\n\n');
  const earlier = split === -1 ? '' : shown.slice(0, split);
  const last = split === -1 ? shown : shown.slice(split + 2).replace(/^\n+/, '');
  return (
    <details className={`vb-think${liveClass}`} open={aberto} onToggle={onToggle}>
      <summary className="vb-think-summary">
        <Brain size={15} aria-hidden />
        <span className="vb-think-titulo">{title}</span>
        <ChevronRight size={14} className="vb-think-chevron" aria-hidden />
      </summary>
      <div className="vb-think-body" ref={body} onScroll={onScroll}>
        <EarlierParagraphs text={earlier} />
        {last !== '' && <p className="vb-think-par">{last}</p>}
        {end < content.length && (
          <Fold what="Raciocínio longo" shown={end} total={content.length} onMore={() => setPieces((n) => n + 1)} />
        )}
      </div>
    </details>
  );
}
