// The documents and images of a message, each as a card that opens a full-window viewer with
// saving, copying and, for a PDF, opening it on its own.
import { Download, FileText, Image, LoaderCircle, Maximize2, X } from 'lucide-react';
import { useEffect, useRef, useState, type MouseEvent } from 'react';
import type { ContentPart } from '../../app/message-types';
import { useOptionalPlatform, useOptionalTransport } from '../../app/providers';
import { TooManyBytes } from '../../app/ui/bounded-read';
import { addressSource, bytesSource, checkImage, refusalNotice } from '../../app/ui/checked-image';
import { ImageNotice } from '../../app/ui/CheckedImg';
import { downloadWithLink } from '../../app/ui/download-link';
import { FileTypeIcon } from '../../app/ui/FileTypeIcon';
import { ModalSheet } from '../../app/ui/ModalSheet';
import { toast } from '../../app/ui/toast';
import { messageAttachmentItems, type AttachmentItem } from './attachment-items';
import { copyImageAsPng } from './copy-image';

export function MessageAttachments({ parts, compacto = false }: { parts: readonly ContentPart[]; compacto?: boolean }) {
  const items = messageAttachmentItems(parts);
  if (items.length === 0) return null;
  return (
    <div
      className={`vb-message-attachments${compacto ? ' vb-message-attachments-compact' : ''}`}
      role="group"
      aria-label="Anexos desta mensagem"
    >
      {items.map((item) => (
        <AttachmentCard key={item.id} item={item} compacto={compacto} />
      ))}
    </div>
  );
}

export function extensionLabel(name: string): string {
  const dot = name.lastIndexOf('.');
  return (dot === -1 ? name : name.slice(dot + 1)).toUpperCase() || 'FICHEIRO';
}

interface Content {
  url: string | null;
  loading: boolean;
  failed: boolean;
  pdf: boolean;
  // Why the file is not shown: an image whose size or format failed the check, or a file past
  // what the page reads to open it.
  refused: string | null;
}

const saveFailed = 'Não foi possível guardar o ficheiro. Tenta novamente.';

const waiting: Content = { url: null, loading: true, failed: false, pdf: false, refused: null };

// What the page reads of a document to open it (its address serves the PDF viewer and the save
// link); a larger one is read only when the user saves it.
export const documentMaxBytes = 64 * 1024 * 1024;
export const documentTooLargeNotice = 'Este ficheiro é grande demais para abrir aqui (mais de 64 MB). Descarrega-o para o guardar.';

// The card's content: an image on mount (an inline one without a request), another file once
// opened. An image is drawn from a checked copy of its bytes, or refused with a notice; either is
// read only up to its bound.
function useAttachmentContent(item: AttachmentItem, isImage: boolean, requested: boolean, reload: number) {
  const transport = useOptionalTransport();
  const [content, setContent] = useState<Content>(item.inline && !isImage ? { ...waiting, url: item.inline, loading: false } : waiting);
  // The bytes read, when the whole file was.
  const blob = useRef<Blob | null>(null);

  useEffect(() => {
    if (item.inline && !isImage) {
      setContent({ ...waiting, url: item.inline, loading: false });
      return;
    }
    if (!requested && !item.inline) return;
    setContent(waiting);
    const { inline } = item;
    const fetchFile = transport?.file;
    if (!inline && !fetchFile) {
      setContent({ ...waiting, loading: false, failed: true });
      return;
    }
    const controller = new AbortController();
    const { signal } = controller;
    const read = (maxBytes: number) => fetchFile!.call(transport, item.id, signal, maxBytes);
    let url: string | null = null;
    (async () => {
      try {
        if (isImage) {
          const checked = await checkImage(inline ? addressSource(inline) : bytesSource(item.id, read), signal);
          if (signal.aborted) return;
          blob.current = checked.blob;
          if (!checked.ok) return setContent({ ...waiting, loading: false, refused: refusalNotice(checked.refusal) });
          url = URL.createObjectURL(checked.blob);
          return setContent({ ...waiting, url, loading: false });
        }
        const received = await read(documentMaxBytes);
        const pdf = item.mediaType === 'application/pdf' && (await received.slice(0, 5).text()) === '%PDF-';
        if (signal.aborted) return;
        url = URL.createObjectURL(pdf ? new Blob([received], { type: 'application/pdf' }) : received);
        blob.current = received;
        setContent({ ...waiting, url, loading: false, pdf });
      } catch (error) {
        if (signal.aborted) return;
        if (error instanceof TooManyBytes) setContent({ ...waiting, loading: false, refused: documentTooLargeNotice });
        else setContent({ ...waiting, loading: false, failed: true });
      }
    })();
    return () => {
      controller.abort();
      blob.current = null;
      if (url) URL.revokeObjectURL(url);
    };
  }, [item.id, item.mediaType, item.inline, isImage, requested, reload, transport]);

  const markFailed = () => setContent((current) => ({ ...current, failed: true, loading: false }));
  // The whole file, to save it: the bytes read, else read now, whole, at the user's asking.
  const whole = async (): Promise<Blob | null> =>
    blob.current ?? (!item.inline && transport ? transport.file(item.id) : null);
  return { ...content, blob, whole, markFailed };
}

export function AttachmentCard({ item, compacto = false }: { item: AttachmentItem; compacto?: boolean }) {
  const isImage = item.mediaType.startsWith('image/');
  const [open, setOpen] = useState(false);
  const [opened, setOpened] = useState(false);
  const [reload, setReload] = useState(0);
  const [dimensions, setDimensions] = useState<string | null>(null);
  const content = useAttachmentContent(item, isImage, isImage || opened, reload);
  const shown = content.url !== null && !content.failed;
  const extension = extensionLabel(item.name);
  const kind = item.transparent ? 'PNG · Sem fundo' : extension;
  const again = () => setReload((n) => n + 1);

  useEffect(() => setDimensions(null), [content.url]);

  const openViewer = () => {
    setOpened(true);
    setOpen(true);
  };

  const onImageLoad = (event: { currentTarget: HTMLImageElement }) =>
    setDimensions(`${event.currentTarget.naturalWidth} × ${event.currentTarget.naturalHeight}`);

  const cardClass = isImage ? (compacto ? 'vb-image-thumb' : 'vb-image-card') : 'vb-document-card';
  return (
    <div className={cardClass}>
      <button type="button" className="vb-attachment-open" aria-label={`Abrir ${item.name}`} onClick={openViewer}>
        {isImage ? (
          <span className={`vb-image-preview${item.transparent ? ' vb-transparent-preview' : ''}`}>
            {shown ? (
              <img src={content.url ?? undefined} alt="" onLoad={onImageLoad} onError={content.markFailed} />
            ) : content.refused ? (
              <ImageNotice notice={content.refused} />
            ) : (
              <span className="vb-attachment-placeholder">
                {content.loading ? <LoaderCircle className="vb-spin" size={18} aria-hidden /> : <Image size={18} aria-hidden />}
                <span>{content.failed ? 'Não foi possível carregar' : 'A carregar imagem…'}</span>
              </span>
            )}
            {!compacto && (
              <span className="vb-image-expand" aria-hidden="true">
                <Maximize2 size={16} />
              </span>
            )}
          </span>
        ) : (
          <span className="vb-file-preview">
            <FileText size={22} aria-hidden />
            <span className="vb-file-text">
              <strong>{item.name}</strong>
              <span>{extension} · Abrir ficheiro</span>
            </span>
            <span className="vb-image-expand" aria-hidden="true">
              <Maximize2 size={16} />
            </span>
          </span>
        )}
      </button>
      {isImage && !compacto && (
        <div className="vb-image-actions">
          <span className="vb-image-details">
            {kind}
            {dimensions && ` · ${dimensions}`}
          </span>
          {shown && (
            <DownloadLink item={item} url={content.url as string} blob={content.blob} label="Descarregar imagem" />
          )}
          {content.failed && !item.inline && (
            <button type="button" className="vb-image-retry" onClick={again}>
              Voltar a carregar
            </button>
          )}
        </div>
      )}
      <AttachmentViewer
        open={open}
        onClose={() => setOpen(false)}
        item={item}
        isImage={isImage}
        kind={kind}
        content={content}
        dimensions={dimensions}
        onImageLoad={onImageLoad}
        onReload={again}
      />
    </div>
  );
}

interface ViewerProps {
  open: boolean;
  onClose(): void;
  item: AttachmentItem;
  isImage: boolean;
  kind: string;
  content: ReturnType<typeof useAttachmentContent>;
  dimensions: string | null;
  onImageLoad(event: { currentTarget: HTMLImageElement }): void;
  onReload(): void;
}

const canCopyImages = () => typeof ClipboardItem !== 'undefined' && typeof navigator.clipboard?.write === 'function';

function AttachmentViewer({ open, onClose, item, ...shown }: ViewerProps) {
  return (
    <ModalSheet
      open={open}
      onClose={onClose}
      head={false}
      label={`Pré-visualização de ${item.name}`}
      className="vb-attachment-dialog vb-lightbox"
      veilClassName="vb-lightbox-veil"
    >
      <ViewerStage onClose={onClose} item={item} {...shown} />
    </ModalSheet>
  );
}

// What the viewer shows while it is open; it starts fitted to the window each time.
function ViewerStage({ onClose, item, isImage, kind, content, dimensions, onImageLoad, onReload }: Omit<ViewerProps, 'open'>) {
  const [actualSize, setActualSize] = useState(false);
  const platform = useOptionalPlatform();
  const saveFile = async (data: Blob, name: string) => {
    try {
      if (platform?.saveBlob) await platform.saveBlob(data, name);
      else downloadWithLink(data, name);
    } catch {
      toast.error(saveFailed);
    }
  };

  const copy = async () => {
    try {
      const blob = content.blob.current ?? (await (await fetch(content.url as string)).blob());
      await copyImageAsPng(blob);
      toast.info('Imagem copiada.');
    } catch {
      toast.error('Não foi possível copiar a imagem.');
    }
  };

  const saveWhole = async () => {
    // A file of the service the page has not read whole: the platform saves it, where it can,
    // without the page reading it.
    if (!content.blob.current && !item.inline && (await platform?.saveServiceFile?.(item.id, item.name))) return;
    const data = await content.whole().catch(() => null);
    if (data) await saveFile(data, item.name);
    else toast.error(saveFailed);
  };

  const shown = content.url !== null && !content.failed;
  let stage;
  if (content.refused && isImage) {
    stage = <ImageNotice notice={content.refused} onSave={item.inline && !content.blob.current ? undefined : () => void saveWhole()} />;
  } else if (content.refused) {
    stage = (
      <div className="vb-attachment-failed" role="status">
        <FileTypeIcon mime={item.mediaType} size={40} />
        <p>{content.refused}</p>
        <button type="button" onClick={() => void saveWhole()}>
          Descarregar
        </button>
      </div>
    );
  } else if (content.failed) {
    stage = (
      <div className="vb-attachment-failed">
        <FileTypeIcon mime={item.mediaType} size={40} />
        <p>Não foi possível abrir o ficheiro.</p>
        {!item.inline && (
          <button type="button" onClick={onReload}>
            Tentar novamente
          </button>
        )}
      </div>
    );
  } else if (content.url && isImage) {
    stage = (
      <img
        src={content.url}
        alt={item.name}
        onLoad={onImageLoad}
        onError={content.markFailed}
        onDoubleClick={() => setActualSize((on) => !on)}
      />
    );
  } else if (content.url) {
    stage = (
      <div className="vb-attachment-file">
        <FileTypeIcon mime={item.mediaType} size={56} />
        <strong>{item.name}</strong>
        <span>{kind}</span>
      </div>
    );
  } else {
    stage = <LoaderCircle className="vb-spin" size={28} role="status" aria-label="A carregar" />;
  }

  return (
    <>
      <div
        className={`vb-attachment-stage${item.transparent ? ' vb-transparent-preview' : ''}${actualSize ? ' is-actual-size' : ''}`}
        onClick={(event) => event.target === event.currentTarget && onClose()}
      >
        {stage}
      </div>
      <button type="button" className="vb-lightbox-close" aria-label="Fechar pré-visualização" onClick={onClose}>
        <X size={20} aria-hidden />
      </button>
      {shown && (
        <div className="vb-lightbox-bar" role="toolbar" aria-label="Opções da imagem">
          {isImage && (
            <button
              type="button"
              aria-pressed={actualSize}
              aria-label={actualSize ? 'Ajustar imagem ao ecrã' : 'Ver imagem no tamanho original'}
              onClick={() => setActualSize((on) => !on)}
            >
              {actualSize ? 'Ajustar ao ecrã' : 'Tamanho original'}
            </button>
          )}
          {isImage && canCopyImages() && (
            <button type="button" aria-label="Copiar imagem" onClick={() => void copy()}>
              Copiar
            </button>
          )}
          {content.pdf && (
            <a href={content.url ?? undefined} target="_blank" rel="noopener noreferrer">
              Abrir PDF
            </a>
          )}
          <DownloadLink item={item} url={content.url as string} blob={content.blob} label="Descarregar ficheiro" />
          {isImage && dimensions && <span className="vb-lightbox-meta">{dimensions}</span>}
        </div>
      )}
    </>
  );
}

// A download link; where the platform saves files itself (a save dialog), it takes the click over.
function DownloadLink({ item, url, blob, label }: { item: AttachmentItem; url: string; blob: { current: Blob | null }; label: string }) {
  const platform = useOptionalPlatform();
  const saving = useRef(false);
  const onClick = async (event: MouseEvent<HTMLAnchorElement>) => {
    if (!platform?.saveBlob) return;
    event.preventDefault();
    if (saving.current) return;
    saving.current = true;
    try {
      const data = blob.current ?? (item.inline ? await (await fetch(item.inline)).blob() : null);
      if (!data) throw new Error('Sem ficheiro.');
      await platform.saveBlob(data, item.name);
    } catch {
      toast.error(saveFailed);
    } finally {
      saving.current = false;
    }
  };
  return (
    <a href={url} download={item.name} aria-label={label} onClick={(event) => void onClick(event)}>
      <Download size={14} aria-hidden />
      Descarregar
    </a>
  );
}
