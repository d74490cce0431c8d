// One message of a conversation: the user's message with its attachments, branches and editing
// box, or a reply with its pictures, rendered text (or a waiting indicator), its stopped or failed
// state, sources, offered document and actions.
import { RefreshCw } from 'lucide-react';
import { memo, useEffect, useMemo, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { citationsOf } from '../assistant-text';
import { BranchNav } from './BranchNav';
import {
  canOpenCanvas,
  durationText,
  exportTitle,
  isImageOnly,
  isImageReply,
  timeText,
  workTaskOf,
  GrowingCleanText,
  type CleanText,
} from './bubble-text';
import type { ChatMessage, CitationPart } from '../../app/message-types';
import { pinHeightWhileFocused } from '../../app/ui/fit-height';
import { titleFromText } from '../../render/canvas-title';
import { flattenGenerativeBlocks } from '../../render/generative';
import { MarkdownView } from '../../render/MarkdownView';
import { CopyButton } from './CopyButton';
import { DocumentCard } from './DocumentCard';
import { FeedbackButtons } from '../feedback/FeedbackButtons';
import { TaskView } from '../work-seam';
import { ImageGenerationPlaceholder } from './ImageGenerationPlaceholder';
import { MessageAttachments } from './MessageAttachments';
import { ReadAloudButton } from './ReadAloudButton';
import { ResponseMenu, type ExportFormat } from './ResponseMenu';
import { SourcesPill } from './SourcesPill';
import { WaitIndicator } from './WaitIndicator';

// The streaming reply's placeholder has no id yet.
export type BubbleMessage = Omit<ChatMessage, 'id'> & { id?: string };

export interface MessageBubbleProps {
  message: BubbleMessage;
  messageId?: string;
  streaming?: boolean;
  streamingText?: string;
  streamingCitations?: CitationPart[];
  thinkingLabel?: string;
  thinkingSlot?: ReactNode;
  ultima?: boolean;
  modelLabels?: Record<string, string>;
  onEdit?: (message: ChatMessage, text: string) => void;
  onRegenerate?: (id: string) => void;
  onSwitchBranch?: (id: string) => void;
  onFeedback?: (body: Record<string, unknown>) => Promise<unknown>;
  onVerify?: () => void;
  onOpenCanvas?: (markdown: string, title: string) => void;
  onExportDoc?: (format: ExportFormat, title: string, markdown: string) => void;
}

export const MessageBubble = memo(function MessageBubble(props: MessageBubbleProps) {
  const { message, streaming = false } = props;
  const text = streaming ? (props.streamingText ?? '') : message.text;
  // Kept per text: a stored message renders again for its time, its place in the thread or a
  // handler, and its text need not be scanned again for each. A reply being written cleans only
  // what each piece adds, and needs no plain-markdown form until it ends.
  const growing = useRef<GrowingCleanText | null>(null);
  growing.current ??= new GrowingCleanText();
  const { offer, clean } = useMemo(() => growing.current!.of(text), [text]);
  const markdown = useMemo(() => (streaming ? '' : flattenGenerativeBlocks(clean)), [streaming, clean]);
  const workTask = workTaskOf(message);
  const elementId = message.id ? `msg-${message.id}` : undefined;

  if (message.role === 'assistant' && workTask) {
    return (
      <div className="vb-msg vb-msg-assistant" id={elementId}>
        <TaskView id={workTask} fallback={clean} />
      </div>
    );
  }
  if (message.role === 'user') return <UserMessage {...props} clean={clean} />;
  return <AssistantMessage {...props} text={text} offer={offer} clean={clean} markdown={markdown} />;
});

function UserMessage({ message, onEdit, onSwitchBranch, clean }: MessageBubbleProps & { clean: string }) {
  const stored = message.id !== undefined ? (message as ChatMessage) : null;
  const [editing, setEditing] = useState(false);
  // The edited text lives in the box, so a key renders nothing.
  const editBox = useRef<HTMLTextAreaElement>(null);

  if (stored && onEdit && editing) {
    const close = () => setEditing(false);
    const submit = () => {
      const draft = editBox.current?.value ?? '';
      close();
      const trimmed = draft.trim();
      if (trimmed !== '' && draft !== clean) onEdit(stored, trimmed);
    };
    const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
      if (event.key === 'Escape') close();
      else if (event.key === 'Enter' && !event.shiftKey && !event.nativeEvent.isComposing) {
        event.preventDefault();
        submit();
      }
    };
    return (
      <div className="vb-msg vb-msg-user vb-edit" id={`msg-${stored.id}`}>
        <textarea
          className="vb-edit-input"
          aria-label="Editar a mensagem"
          rows={3}
          autoFocus
          {...pinHeightWhileFocused}
          ref={editBox}
          defaultValue={clean}
          onKeyDown={onKeyDown}
        />
        <div className="vb-edit-actions">
          <button type="button" className="vb-edit-cancel" onClick={close}>
            Cancelar
          </button>
          <button type="button" className="vb-edit-save" onClick={submit}>
            Guardar e enviar
          </button>
        </div>
      </div>
    );
  }

  return (
    <div className="vb-msg vb-msg-user" id={stored ? `msg-${stored.id}` : undefined}>
      {stored && <MessageAttachments parts={message.content} compacto />}
      {clean !== '' && <div className="vb-bubble-user">{clean}</div>}
      <div className="vb-msg-actions vb-msg-actions-user">
        {stored && onSwitchBranch && <BranchNav message={stored} onSwitch={onSwitchBranch} />}
        {stored && onEdit && (
          <button
            type="button"
            className="vb-action-btn vb-edit-btn"
            onClick={() => setEditing(true)}
          >
            Editar
          </button>
        )}
      </div>
    </div>
  );
}

interface AssistantProps extends MessageBubbleProps {
  text: string;
  offer: CleanText['offer'];
  clean: string;
  markdown: string;
}

function AssistantMessage(props: AssistantProps) {
  const { message, messageId, streaming = false, ultima = false, offer, clean, markdown } = props;
  const { onRegenerate, onSwitchBranch, onFeedback, onVerify, onOpenCanvas, onExportDoc, modelLabels } = props;
  const stored = message.id !== undefined ? (message as ChatMessage) : null;
  const [reportRequests, setReportRequests] = useState(0);
  const [time, setTime] = useState<string | null>(null);
  useEffect(() => setTime(message.createdAt ? timeText(message.createdAt) : null), [message.createdAt]);

  const imageReply = isImageReply(message);
  const imageOnly = isImageOnly(message, clean);
  const citations = streaming ? (props.streamingCitations ?? []) : citationsOf(message.content);
  const label = props.thinkingLabel;
  const status = message.status;

  let body: ReactNode;
  if (streaming && clean === '') {
    body =
      props.thinkingSlot ??
      (label && /dravio|criar a tua imagem/i.test(label) ? (
        <ImageGenerationPlaceholder label={label} createdAt={message.createdAt} />
      ) : (
        <WaitIndicator label={label} />
      ));
  } else {
    body = (
      <>
        {!imageOnly && <MarkdownView text={clean} streaming={streaming} chave={message.id ?? messageId} />}
        {streaming && <span className="vb-cursor" aria-hidden="true" />}
      </>
    );
  }

  const info = [
    ...(message.model ? [modelLabels?.[message.model] ?? 'Vebo'] : []),
    ...(typeof message.generationMs === 'number' ? [durationText(message.generationMs)] : []),
    ...(time ? [time] : []),
  ];

  return (
    <div className="vb-msg vb-msg-assistant" id={message.id ? `msg-${message.id}` : undefined}>
      <div className="vb-bubble-assistant">
        {stored && <MessageAttachments parts={message.content} />}
        {body}
        {status === 'stopped' && !streaming && <span className="vb-stopped">parado</span>}
      </div>
      {status === 'error' && !streaming && (
        <div className="vb-msg-error" role="alert">
          <span>{message.error || 'A geração falhou.'}</span>
          {stored && onRegenerate && (
            <button type="button" className="vb-error-retry" onClick={() => onRegenerate(stored.id)}>
              <RefreshCw size={13} aria-hidden />
              Tentar de novo
            </button>
          )}
        </div>
      )}
      {citations.length > 0 && <SourcesPill citations={citations} />}
      {offer && !streaming && (
        <DocumentCard doc={offer} onOpen={onExportDoc ? () => onExportDoc(offer.format, offer.title, markdown) : undefined} />
      )}
      {!streaming && (clean !== '' || imageReply) && (
        <div className={`vb-msg-actions${ultima ? ' is-ultima' : ''}`}>
          {stored && onSwitchBranch && <BranchNav message={stored} onSwitch={onSwitchBranch} />}
          {!imageOnly && <CopyButton text={markdown} />}
          {stored && !imageOnly && status !== 'error' && <ReadAloudButton id={stored.id} texto={clean} />}
          {stored && onFeedback && status !== 'error' && (
            <FeedbackButtons messageId={stored.id} onFeedback={onFeedback} pedidoDeDenuncia={reportRequests} />
          )}
          {stored && onRegenerate && (
            <button
              type="button"
              className={imageReply ? 'vb-action-btn vb-image-regenerate' : 'vb-action-btn'}
              aria-label={imageReply ? 'Criar outra versão' : 'Regenerar'}
              title={imageReply ? 'Criar outra versão' : 'Regenerar'}
              onClick={() => onRegenerate(stored.id)}
            >
              <RefreshCw size={15} aria-hidden />
              {imageReply && 'Outra versão'}
            </button>
          )}
          <ResponseMenu
            info={info}
            texto={imageOnly ? undefined : clean}
            onCanvas={
              onOpenCanvas && canOpenCanvas(markdown, offer)
                ? () => onOpenCanvas(markdown, offer?.title ?? titleFromText(markdown))
                : undefined
            }
            onExportar={
              onExportDoc && !imageOnly ? (format) => onExportDoc(format, exportTitle(markdown), markdown) : undefined
            }
            onVerificar={onVerify}
            onDenunciar={stored && onFeedback && status !== 'error' ? () => setReportRequests((n) => n + 1) : undefined}
          />
        </div>
      )}
    </div>
  );
}
