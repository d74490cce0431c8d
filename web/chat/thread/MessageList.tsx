// The open conversation: one bubble per stored message, the reply being written, the last
// failure, and a way back to the end. The thread follows a growing reply until the reader
// scrolls away from the end.
import { ArrowDown } from 'lucide-react';
import { memo, useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import type { ChatMessage, CitationPart } from '../../app/message-types';
import { useOptionalTransport } from '../../app/providers';
import { whenIdle } from '../../app/ui/when-idle';
import { BlockInteraction, RecommendationFetcher, type BlockInteractionValue } from '../../render/generative';
import { warmRenderer } from '../../render/warm-up';
import { useChatStore } from '../chat-store';
import { MessageBubble, type MessageBubbleProps } from './MessageBubble';
import { StartupNotice } from './StartupNotice';
import { useStickToBottom } from './use-stick-to-bottom';

type Handlers = Pick<
  MessageBubbleProps,
  'onEdit' | 'onRegenerate' | 'onSwitchBranch' | 'modelLabels' | 'onExportDoc' | 'onVerify' | 'onOpenCanvas' | 'onFeedback'
>;

export interface MessageListProps extends Handlers {
  onResponderJa?: (spec: string) => void;
  onEnviar?: (text: string) => void;
  pendingLabel?: string;
}

const notInteractive: BlockInteractionValue = { interativo: false };

export const MessageList = memo(function MessageList(props: MessageListProps) {
  const { onEnviar, pendingLabel, onResponderJa, onVerify } = props;
  const { onEdit, onRegenerate, onSwitchBranch, modelLabels, onExportDoc, onOpenCanvas, onFeedback } = props;
  // One record for every row, so that a row renders again only when its own message changes.
  const handlers = useMemo<Handlers>(
    () => ({ onEdit, onRegenerate, onSwitchBranch, modelLabels, onExportDoc, onOpenCanvas, onFeedback }),
    [onEdit, onRegenerate, onSwitchBranch, modelLabels, onExportDoc, onOpenCanvas, onFeedback],
  );
  const messages = useChatStore((s) => s.messages);
  const shownFrom = useChatStore((s) => s.shownFrom);
  const openedBefore = useChatStore((s) => s.openedBefore);
  const streamingId = useChatStore((s) => s.streamingId);
  const pending = useChatStore((s) => s.pending);
  const error = useChatStore((s) => s.error);
  const busy = streamingId !== null || pending;
  const { ref, atBottom, scrollToBottom, showStart } = useStickToBottom();
  const thread = useRef<HTMLDivElement | null>(null);
  const transport = useOptionalTransport();
  const setThread = useCallback(
    (element: HTMLDivElement | null) => {
      thread.current = element;
      ref(element);
    },
    [ref],
  );
  const recommendations = useMemo(() => transport?.recomendacoes?.bind(transport) ?? null, [transport]);
  // Before any reply streams, so that its first formula or code block does not stall it.
  useEffect(() => whenIdle(() => void warmRenderer()), []);

  const last = messages.at(-1);
  const lastIsReply = last?.role === 'assistant';
  const interactive = useMemo<BlockInteractionValue>(
    () =>
      lastIsReply && last?.status !== 'error' && !busy && onEnviar
        ? {
            interativo: true,
            enviar: (text: string) => {
              onEnviar(text);
              scrollToBottom();
            },
          }
        : notInteractive,
    [lastIsReply, last?.status, busy, onEnviar, scrollToBottom],
  );

  // A message the reader sends (or edits) goes to the end of the thread: bring the view to it,
  // wherever the reader had scrolled.
  const lastId = last?.id;
  const lastIsUser = last?.role === 'user';
  const seenLast = useRef(lastId);
  useEffect(() => {
    if (lastId === seenLast.current) return;
    seenLast.current = lastId;
    if (lastIsUser) scrollToBottom();
  }, [lastId, lastIsUser, scrollToBottom]);

  // When a reply ends with a generative block taller than the view, show the block from its top.
  const wasBusy = useRef(busy);
  useEffect(() => {
    const ended = wasBusy.current && !busy;
    wasBusy.current = busy;
    const element = thread.current;
    if (!ended || !element) return;
    const blocks = element.querySelectorAll('.vb-ui');
    const block = blocks[blocks.length - 1];
    if (!block) return;
    const box = block.getBoundingClientRect();
    const bottom = box.bottom - element.getBoundingClientRect().top + element.scrollTop;
    if (element.scrollHeight - bottom <= 200 && box.height > element.clientHeight - 24) showStart(block);
  }, [busy, showStart]);

  // History drawn by an opening goes in groups of rows, each drawn again only when its own rows
  // change; the last message is always a row of its own.
  const from = Math.min(shownFrom, messages.length);
  const groupsEnd = Math.max(from, Math.min(openedBefore, messages.length - 1));
  const rows: ReactNode[] = [];
  for (let start = from; start < groupsEnd; start = groupEnd(start)) {
    const end = Math.min(groupEnd(start), groupsEnd);
    rows.push(<ThreadGroup key={`grupo-${groupEnd(start)}`} messages={messages} start={start} end={end} handlers={handlers} />);
  }

  // Rows that arrive above the first row shown (older history loading out of sight) are marked
  // older: they skip the entrance animation, which nobody sees there and which, for hundreds of
  // rows at once, costs whole frames of styling and painting.
  const head = useRef<string | undefined>(undefined);
  const headIndex = messages.findIndex((message) => message.id === head.current);
  useEffect(() => {
    if (headIndex === -1) head.current = messages[groupsEnd]?.id;
  });

  // One array, so that the reply being written and its stored message share a key and a row.
  for (let i = groupsEnd; i < messages.length; i++) {
    const message = messages[i];
    const isLast = i === messages.length - 1;
    rows.push(
      <ThreadRow
        key={message.id}
        older={i < headIndex}
        message={message}
        handlers={handlers}
        interaction={isLast ? interactive : notInteractive}
        ultima={isLast && lastIsReply}
        onVerify={isLast && lastIsReply && !streamingId ? onVerify : undefined}
      />,
    );
  }
  if (busy) {
    rows.push(
      <ThreadRow
        key={streamingId ?? 'pendente'}
        interaction={notInteractive}
        pendingLabel={pendingLabel}
        onResponderJa={onResponderJa}
      />,
    );
  }

  return (
    <div
      className="vb-thread"
      ref={setThread}
    >
      <RecommendationFetcher.Provider value={recommendations}>
        <div className="vb-thread-inner" role="log" aria-live="polite" aria-atomic="false">
          {rows}
          {error && (
            <div className="vb-error" role="alert">
              {error}
            </div>
          )}
        </div>
      </RecommendationFetcher.Provider>
      <span className="vb-sr-only" role="status">
        {busy ? 'A escrever a resposta…' : ''}
      </span>
      {!atBottom && (
        <button type="button" className="vb-scroll-bottom" aria-label="Ir para o fim" onClick={scrollToBottom}>
          <ArrowDown size={16} aria-hidden />
        </button>
      )}
    </div>
  );
});

const placeholder: Omit<ChatMessage, 'id'> = {
  conversationId: '',
  parentId: null,
  role: 'assistant',
  content: [],
  text: '',
  model: null,
  status: 'streaming',
  inputTokens: 0,
  outputTokens: 0,
  costUsd: 0,
  error: null,
  createdAt: '',
};

// Rows of a group: the messages of [k·groupRows, (k+1)·groupRows), so that a group's place in the
// thread stays the same while the opening draws further rows above it.
const groupRows = 24;
const groupEnd = (start: number) => (Math.floor(start / groupRows) + 1) * groupRows;

interface ThreadGroupProps {
  messages: ChatMessage[];
  start: number;
  end: number;
  handlers: Handlers;
}

const ThreadGroup = memo(function ThreadGroup({ messages, start, end, handlers }: ThreadGroupProps) {
  const rows: ReactNode[] = [];
  for (let i = start; i < end; i++) {
    const message = messages[i];
    rows.push(<ThreadRow key={message.id} older message={message} handlers={handlers} interaction={notInteractive} />);
  }
  return <div className="vb-thread-group">{rows}</div>;
});

interface ThreadRowProps {
  // A stored message; without one the row is the reply being written (the streaming bubble).
  message?: ChatMessage;
  handlers?: Handlers;
  interaction: BlockInteractionValue;
  ultima?: boolean;
  onVerify?: () => void;
  pendingLabel?: string;
  onResponderJa?: (spec: string) => void;
  older?: boolean;
}

// One message of the thread. The reply being written is a row too, keyed by its id, so that when
// it ends the stored message takes the same row: its rendered text is kept instead of being built
// and laid out again, which for a long reply would hold up the page for a noticeable moment.
const ThreadRow = memo(function ThreadRow(props: ThreadRowProps) {
  const { message, handlers, interaction, ultima, onVerify, pendingLabel, onResponderJa } = props;
  const streaming = message === undefined;
  // Kept from the first render: a row that loses the mark later must not start its animation.
  const [older] = useState(props.older === true);
  const streamingId = useChatStore((s) => (streaming ? s.streamingId : null));
  const text = useChatStore((s) => (streaming ? s.streamingText : ''));
  const citations = useChatStore((s) => (streaming ? s.streamingCitations : noCitations));
  const tool = useChatStore((s) => (streaming ? s.streamingTool : null));
  const status = useChatStore((s) => (streaming ? s.streamingStatus : null));
  const arranque = useChatStore((s) => (streaming ? s.streamingArranque : null));
  const [createdAt] = useState(() => new Date().toISOString());
  const writing = useMemo(() => ({ ...placeholder, createdAt }), [createdAt]);

  let bubble: MessageBubbleProps;
  if (message) {
    bubble = { message, ...handlers, ultima, onVerify };
  } else {
    const label = tool ? `A consultar ${tool}` : (status ?? pendingLabel);
    const slot: ReactNode = arranque && !tool ? <StartupNotice estado={arranque} onResponderJa={onResponderJa} /> : undefined;
    bubble = {
      message: writing,
      messageId: streamingId ?? undefined,
      streaming: true,
      streamingText: text,
      streamingCitations: citations,
      thinkingLabel: label,
      thinkingSlot: slot,
    };
  }
  return (
    <BlockInteraction.Provider value={interaction}>
      <div
        className={streaming ? 'vb-streaming' : undefined}
        aria-live={streaming ? 'off' : undefined}
        aria-busy={streaming || undefined}
        data-older={older || undefined}
      >
        <MessageBubble {...bubble} />
      </div>
    </BlockInteraction.Provider>
  );
});

const noCitations: CitationPart[] = [];
