import { ArrowUp, Globe, ImagePlus, LoaderCircle, Mic, Paperclip, Plus, X } from 'lucide-react';
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type ClipboardEvent,
  type DragEvent,
  type KeyboardEvent,
  type ReactNode,
  type RefObject,
} from 'react';
import type { Attachment } from '../../app/api-types';
import { isSendKey, useDisplayPreferences } from '../../app/account/display-preferences';
import { useTransport } from '../../app/providers';
import { ExitPresence } from '../../app/ui/ExitPresence';
import { useMenuKeys } from '../../app/ui/use-menu-keys';
import { useOutsideClose } from '../../app/ui/use-outside-close';
import type { HandedBack } from '../chat-store';
import { AiNotice } from './AiNotice';
import { AttachmentChip } from './AttachmentChip';
import { useComposerDictation } from './dictation';
import { readDraft, writeDraft } from './drafts';
import { slashMatches } from './slash-commands';

export interface ComposerProps {
  onSend(text: string, attachments: Attachment[]): void | Promise<unknown>;
  onStop(): void;
  streaming: boolean;
  stopping?: boolean;
  conversationId?: string;
  supportsVision: boolean;
  placeholder?: string;
  modelPicker?: ReactNode;
  inputRef?: RefObject<HTMLTextAreaElement | null>;
  draftKey?: string;
  imageMode?: boolean;
  onImageModeChange?(on: boolean): void;
  webMode?: boolean;
  onWebModeChange?(on: boolean): void;
  plusMenu?: ReactNode;
  preencher?: { texto: string; n: number } | null;
  devolvida?: HandedBack | null;
  onDevolvida?(): void;
}

interface Upload {
  id: string;
  nome: string;
}

const tallest = 200;
const handedBackNotice = 'A mensagem não foi enviada — voltou para aqui para a reenviares.';

function carriesFiles(event: DragEvent): boolean {
  return [...(event.dataTransfer?.types ?? [])].includes('Files');
}

function messageOf(error: unknown, fallback: string): string {
  const text = error instanceof Error ? error.message : '';
  return text.trim() ? text : fallback;
}

function temporaryId(): string {
  return `a-subir-${Date.now()}-${Math.random().toString(36).slice(2, 7).padEnd(5, '0')}`;
}

function finePointer(): boolean {
  return typeof matchMedia === 'function' && matchMedia('(pointer: fine)').matches;
}

function createPreview(file: File): string | null {
  return typeof URL.createObjectURL === 'function' ? URL.createObjectURL(file) : null;
}

function revokePreview(url: string | undefined): void {
  if (url && typeof URL.revokeObjectURL === 'function') URL.revokeObjectURL(url);
}

// Puts the caret at the end, or selects the first bracketed place to fill in.
function placeCaret(field: HTMLTextAreaElement, text: string): void {
  field.focus();
  const open = text.indexOf('[');
  const close = open >= 0 ? text.indexOf(']', open) : -1;
  if (close >= 0) field.setSelectionRange(open, close + 1);
  else field.setSelectionRange(text.length, text.length);
}

// The message box at the foot of the chat screen.
export function Composer({
  onSend,
  onStop,
  streaming,
  stopping = false,
  conversationId,
  supportsVision,
  placeholder = 'Escreve uma mensagem…',
  modelPicker,
  inputRef,
  draftKey,
  imageMode = false,
  onImageModeChange,
  webMode = false,
  onWebModeChange,
  plusMenu,
  preencher = null,
  devolvida = null,
  onDevolvida,
}: ComposerProps) {
  const transport = useTransport();
  const { sendShortcut } = useDisplayPreferences();
  const [text, setText] = useState('');
  const [attachments, setAttachments] = useState<Attachment[]>([]);
  const [uploads, setUploads] = useState<Upload[]>([]);
  const [error, setError] = useState<string | null>(null);
  const [sending, setSending] = useState(false);
  const sendingRef = useRef(false);
  const [dragOver, setDragOver] = useState(false);
  const dragDepth = useRef(0);
  const [plusOpen, setPlusOpen] = useState(false);
  const [previews, setPreviews] = useState<Record<string, string>>({});
  const previewsRef = useRef(previews);
  previewsRef.current = previews;
  const field = useRef<HTMLTextAreaElement | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const plusButton = useRef<HTMLButtonElement>(null);
  const plusMenuRef = useRef<HTMLDivElement>(null);
  const takenFill = useRef<number | null>(null);
  const takenBack = useRef<number | null>(null);

  const dictation = useComposerDictation((heard) => setText((was) => (was ? `${was} ${heard}` : heard)));

  // A draft key seen for the first time fills an empty box with what was stored under it.
  const [draftKeySeen, setDraftKeySeen] = useState<string | undefined | null>(null);
  if (draftKeySeen !== draftKey) {
    setDraftKeySeen(draftKey);
    if (!text && draftKey) {
      const stored = readDraft(draftKey);
      if (stored) setText(stored);
    }
  }

  // Every change is stored at once, so text in the box follows the open conversation.
  useEffect(() => {
    if (draftKey) writeDraft(draftKey, text);
  }, [text, draftKey]);

  useLayoutEffect(() => {
    const area = field.current;
    if (!area) return;
    area.style.height = 'auto';
    area.style.height = `${Math.min(area.scrollHeight, tallest)}px`;
    area.style.overflowY = area.scrollHeight > tallest ? 'auto' : 'hidden';
  }, [text]);

  const takeFocus = useCallback(() => {
    if (finePointer()) field.current?.focus();
  }, []);

  useEffect(takeFocus, [takeFocus]);

  const setField = useCallback(
    (element: HTMLTextAreaElement | null) => {
      field.current = element;
      if (inputRef) inputRef.current = element;
    },
    [inputRef],
  );

  // A text put into the box from outside (a template, a suggestion).
  useEffect(() => {
    if (!preencher || preencher.n === takenFill.current) return;
    takenFill.current = preencher.n;
    setText(preencher.texto);
    const frame = requestAnimationFrame(() => {
      if (field.current) placeCaret(field.current, preencher.texto);
    });
    return () => cancelAnimationFrame(frame);
  }, [preencher]);

  // A message that failed to send comes back, merged with what the box holds.
  useEffect(() => {
    if (!devolvida || devolvida.n === takenBack.current) return;
    takenBack.current = devolvida.n;
    setText((was) => (was.trim() ? `${devolvida.texto}\n\n${was}` : devolvida.texto));
    setAttachments((was) => [...devolvida.anexos.filter((a) => !was.some((b) => b.id === a.id)), ...was]);
    setError(handedBackNotice);
    onDevolvida?.();
  }, [devolvida, onDevolvida]);

  // A file let go beside the composer must not be opened by the web view.
  useEffect(() => {
    const ignore = (event: globalThis.DragEvent) => {
      if ([...(event.dataTransfer?.types ?? [])].includes('Files')) event.preventDefault();
    };
    window.addEventListener('dragover', ignore);
    window.addEventListener('drop', ignore);
    return () => {
      window.removeEventListener('dragover', ignore);
      window.removeEventListener('drop', ignore);
    };
  }, []);

  // The attach menu: focus on its first entry, the menu keys walk it, Escape or a press outside closes it.
  useEffect(() => {
    if (!plusMenu) setPlusOpen(false);
  }, [plusMenu]);
  const closePlus = useCallback(() => setPlusOpen(false), []);
  useOutsideClose(plusOpen, closePlus, plusMenuRef, plusButton);
  useMenuKeys(plusOpen, plusMenuRef, { items: 'button', close: closePlus, trigger: plusButton, focusOnOpen: true });

  // Each file of a batch is uploaded in turn; a refused image or a failed upload leaves the rest going.
  const addFiles = async (files: File[]) => {
    setError(null);
    for (const file of files) {
      const isImage = file.type.startsWith('image/');
      if (isImage && !supportsVision) {
        setError('Não é possível processar imagens de momento.');
        continue;
      }
      const id = temporaryId();
      const preview = isImage ? createPreview(file) : null;
      if (preview) setPreviews((was) => ({ ...was, [id]: preview }));
      setUploads((was) => [...was, { id, nome: file.name }]);
      try {
        const attachment = await transport.upload(file, conversationId);
        setPreviews((was) => {
          if (!(id in was)) return was;
          const { [id]: moved, ...rest } = was;
          return { ...rest, [attachment.id]: moved };
        });
        setAttachments((was) => [...was, attachment]);
      } catch (failure) {
        revokePreview(preview ?? undefined);
        setPreviews((was) => {
          const { [id]: _dropped, ...rest } = was;
          return rest;
        });
        setError(messageOf(failure, 'falha no upload'));
      } finally {
        setUploads((was) => was.filter((upload) => upload.id !== id));
      }
    }
  };

  const removeAttachment = (id: string) => {
    revokePreview(previewsRef.current[id]);
    setPreviews((was) => {
      const { [id]: _dropped, ...rest } = was;
      return rest;
    });
    setAttachments((was) => was.filter((attachment) => attachment.id !== id));
  };

  const uploading = uploads.length > 0;
  const trimmed = text.trim();
  const nothingToSend = !trimmed && attachments.length === 0;

  const send = async () => {
    if (sendingRef.current) return;
    if (nothingToSend || uploading) return;
    if (imageMode && attachments.length > 0) {
      setError('Para criar uma imagem, retira os anexos e descreve o que queres ver.');
      return;
    }
    const sent = attachments;
    if (draftKey) writeDraft(draftKey, '');
    sendingRef.current = true;
    try {
      const outcome = onSend(trimmed, sent);
      if (outcome && typeof (outcome as Promise<unknown>).then === 'function') {
        setSending(true);
        await outcome;
      }
    } catch (failure) {
      if (draftKey) writeDraft(draftKey, trimmed);
      setError(messageOf(failure, 'Não foi possível enviar.'));
      sendingRef.current = false;
      setSending(false);
      return;
    }
    sendingRef.current = false;
    setSending(false);
    for (const attachment of sent) revokePreview(previewsRef.current[attachment.id]);
    setPreviews((was) => Object.fromEntries(Object.entries(was).filter(([id]) => !sent.some((a) => a.id === id))));
    setText('');
    setAttachments([]);
    setError(null);
    // The text area was disabled while the send was in flight; focus once it is enabled again.
    requestAnimationFrame(takeFocus);
  };

  const matches = slashMatches(text);
  const applyTemplate = (template: string) => {
    setText(template);
    requestAnimationFrame(() => {
      if (field.current) placeCaret(field.current, template);
    });
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (matches.length > 0 && (event.key === 'Tab' || event.key === 'Enter') && !event.nativeEvent.isComposing) {
      event.preventDefault();
      applyTemplate(matches[0].template);
      return;
    }
    if (isSendKey(event, sendShortcut)) {
      event.preventDefault();
      void send();
    }
  };

  const onPaste = (event: ClipboardEvent<HTMLTextAreaElement>) => {
    const files = [...(event.clipboardData?.files ?? [])];
    if (files.length === 0) return;
    event.preventDefault();
    void addFiles(files);
  };

  const drag = {
    onDragEnter: (event: DragEvent) => {
      if (!carriesFiles(event)) return;
      dragDepth.current += 1;
      setDragOver(true);
    },
    onDragLeave: (event: DragEvent) => {
      if (!carriesFiles(event)) return;
      dragDepth.current = Math.max(0, dragDepth.current - 1);
      if (dragDepth.current === 0) setDragOver(false);
    },
    onDragOver: (event: DragEvent) => {
      if (carriesFiles(event)) event.preventDefault();
    },
    onDrop: (event: DragEvent) => {
      dragDepth.current = 0;
      setDragOver(false);
      if (!carriesFiles(event)) return;
      event.preventDefault();
      void addFiles([...event.dataTransfer.files]);
    },
  };

  const showStop = streaming && nothingToSend;
  const recording = dictation.state === 'recording';
  const transcribing = dictation.state === 'transcribing';

  return (
    <div className="vb-composer-outer">
      {(error ?? dictation.error) && <div className="vb-composer-error">{error ?? dictation.error}</div>}
      <ExitPresence>
        {matches.length > 0 && (
          <div className="vb-slash-menu" role="menu">
            {matches.map((command) => (
              <button
                key={command.cmd}
                type="button"
                role="menuitem"
                className="vb-slash-item"
                onMouseDown={(event) => {
                  event.preventDefault();
                  applyTemplate(command.template);
                }}
              >
                <span className="vb-slash-cmd">{command.cmd}</span>
                <span className="vb-slash-label">{command.label}</span>
              </button>
            ))}
          </div>
        )}
      </ExitPresence>
      <div className={dragOver ? 'vb-composer vb-composer-dragover' : 'vb-composer'} {...drag}>
        <input
          ref={fileInput}
          type="file"
          multiple
          hidden
          onChange={(event) => {
            const files = [...(event.target.files ?? [])];
            event.target.value = '';
            if (files.length > 0) void addFiles(files);
          }}
        />
        {(attachments.length > 0 || uploads.length > 0) && (
          <div className="vb-anexos" role="list" aria-label="Anexos">
            {attachments.map((attachment) => (
              <AttachmentChip
                key={attachment.id}
                nome={attachment.fileName}
                previewUrl={previews[attachment.id]}
                documento={!!attachment.documentId}
                onRemove={() => removeAttachment(attachment.id)}
              />
            ))}
            {uploads.map((upload) => (
              <AttachmentChip key={upload.id} nome={upload.nome} previewUrl={previews[upload.id]} aSubir />
            ))}
          </div>
        )}
        <textarea
          ref={setField}
          className="vb-composer-input"
          rows={1}
          value={text}
          placeholder={imageMode ? 'Descreve a imagem que queres criar…' : placeholder}
          aria-label={imageMode ? 'Descreve a imagem' : placeholder}
          disabled={sending}
          onChange={(event) => setText(event.target.value)}
          onKeyDown={onKeyDown}
          onPaste={onPaste}
        />
        {recording && (
          <div className="vb-recording" role="status">
            <span className="vb-recording-dot" aria-hidden />
            A gravar… toca no microfone para terminar
          </div>
        )}
        {transcribing && (
          <div className="vb-recording" role="status">
            <LoaderCircle size={14} className="vb-spin" aria-hidden />
            A transcrever…
          </div>
        )}
        <div className="vb-composer-controls">
          <div className="vb-composer-tools">
            <div className="vb-plus">
              <button
                ref={plusButton}
                type="button"
                className="vb-composer-tool"
                aria-label={plusMenu ? 'Anexar e conectores' : 'Anexar ficheiro'}
                title={plusMenu ? 'Anexar e conectores' : 'Anexar'}
                aria-haspopup={plusMenu ? 'menu' : undefined}
                aria-expanded={plusMenu ? plusOpen : undefined}
                disabled={uploading}
                onClick={() => (plusMenu ? setPlusOpen((was) => !was) : fileInput.current?.click())}
              >
                {uploading ? <LoaderCircle size={18} className="vb-spin" aria-hidden /> : <Plus size={18} aria-hidden />}
              </button>
              <ExitPresence>
                {plusMenu && plusOpen && (
                  <div
                    ref={plusMenuRef}
                    className="vb-plus-menu"
                    role="menu"
                    aria-label="Anexar e conectores"
                  >
                    <button
                      type="button"
                      role="menuitem"
                      className="vb-plus-item"
                      onClick={() => {
                        setPlusOpen(false);
                        fileInput.current?.click();
                      }}
                    >
                      <Paperclip size={16} aria-hidden />
                      Anexar ficheiros
                    </button>
                    {plusMenu}
                  </div>
                )}
              </ExitPresence>
            </div>
            {modelPicker}
            {onImageModeChange && (
              <button
                type="button"
                className={imageMode ? 'vb-image-mode is-active' : 'vb-image-mode'}
                aria-pressed={imageMode}
                aria-label="Criar imagem"
                title="Criar imagem"
                onClick={() => onImageModeChange(!imageMode)}
              >
                <ImagePlus size={16} aria-hidden />
                Imagem
                {imageMode && <X size={12} aria-hidden />}
              </button>
            )}
            {onWebModeChange && !imageMode && (
              <button
                type="button"
                className={webMode ? 'vb-image-mode is-active' : 'vb-image-mode'}
                aria-pressed={webMode}
                aria-label="Pesquisar na web"
                title={webMode ? 'A pesquisa na web está ligada para esta conversa' : 'Pesquisar na web antes de responder'}
                onClick={() => onWebModeChange(!webMode)}
              >
                <Globe size={16} aria-hidden />
                Web
                {webMode && <X size={12} aria-hidden />}
              </button>
            )}
          </div>
          <div className="vb-composer-tools">
            {dictation.available && (
              <button
                type="button"
                className={recording ? 'vb-composer-tool vb-composer-mic vb-composer-mic-live' : 'vb-composer-tool vb-composer-mic'}
                aria-label={recording ? 'Parar de gravar' : 'Ditar'}
                title="Ditar"
                disabled={streaming || transcribing}
                onClick={() => (recording ? dictation.stop() : dictation.start())}
              >
                {transcribing ? <LoaderCircle size={18} className="vb-spin" aria-hidden /> : <Mic size={18} aria-hidden />}
              </button>
            )}
            {showStop ? (
              <button
                type="button"
                className={stopping ? 'vb-composer-btn vb-composer-stop is-a-parar' : 'vb-composer-btn vb-composer-stop'}
                aria-label={stopping ? 'A parar' : 'Parar'}
                aria-disabled={stopping || undefined}
                onClick={() => {
                  if (!stopping) onStop();
                }}
              >
                {stopping ? <LoaderCircle size={16} className="vb-spin" aria-hidden /> : <span className="vb-composer-square" aria-hidden />}
              </button>
            ) : (
              <button
                type="button"
                className="vb-composer-btn vb-composer-send"
                aria-label={streaming ? 'Parar e enviar' : 'Enviar'}
                title={uploading ? 'A carregar anexo…' : streaming ? 'Para a resposta atual e envia' : 'Enviar'}
                disabled={sending || uploading || nothingToSend}
                onClick={() => void send()}
              >
                <ArrowUp size={18} aria-hidden />
              </button>
            )}
          </div>
        </div>
      </div>
      <AiNotice />
    </div>
  );
}
