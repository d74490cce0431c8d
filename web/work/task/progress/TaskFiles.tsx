// The files a task made: images as a gallery, other files as a list with download, preview and
// saving to the library; a file opens in the preview from here or from the task view.
import { BookmarkCheck, BookmarkPlus, Download, Eye, Image as ImageIcon, LoaderCircle } from 'lucide-react';
import { useEffect, useId, useState } from 'react';
import { FileTypeIcon } from '../../../app/ui/FileTypeIcon';
import { formatFileSize, librarySavableTypes, mediaTypeLabel } from '../../../app/ui/media-types';
import type { WorkEvent } from '../../client/task-records';
import { FilePreview } from './FilePreview';
import { canPreview, isImageFile, type WorkFile } from './task-files';
import { FileImage } from './FileImage';
import { useTaskFiles, type FilesApi } from './use-task-files';

export interface ImageSize {
  largura: number;
  altura: number;
}

export interface TaskFilesProps {
  api: FilesApi;
  sessionId: string;
  tarefa?: string;
  versao: number;
  // A file to open in the preview (from a step line); closing it reports null.
  abrir?: string | null;
  onAbrir?(id: string | null): void;
  dimensoes?: Record<string, ImageSize>;
  eventos: WorkEvent[];
  onFicheiros?(files: WorkFile[]): void;
}

// Inside the button that opens the file: a refused image's notice offers no button of its own
// (the preview it opens does).
function Loaded({ api, path, alt, className, compact = false }: { api: FilesApi; path: string; alt: string; className: string; compact?: boolean }) {
  return (
    <FileImage
      api={api}
      path={path}
      alt={alt}
      className={className}
      pending={null}
      fallback={<ImageIcon size={18} className="vb-ficheiro-falhou" aria-hidden />}
      compact={compact}
    />
  );
}

function ImageTile({ api, file, size, onOpen }: { api: FilesApi; file: WorkFile; size?: ImageSize; onOpen(): void }) {
  const ratio = size ?? (file.largura && file.altura ? { largura: file.largura, altura: file.altura } : null);
  return (
    <button type="button" className="vb-galeria-item" aria-label={`Ver ${file.nome} em ecrã inteiro`} onClick={onOpen}>
      <span className="vb-galeria-quadro" style={ratio ? { aspectRatio: `${ratio.largura} / ${ratio.altura}` } : undefined}>
        <Loaded api={api} path={file.previa.paginas[0] ?? file.url} alt="" className="vb-galeria-imagem" />
      </span>
    </button>
  );
}

function FileRow({
  api,
  file,
  busy,
  onOpen,
  onDownload,
  onSave,
}: {
  api: FilesApi;
  file: WorkFile;
  busy: boolean;
  onOpen(): void;
  onDownload(): void;
  onSave?(): void;
}) {
  const previewable = canPreview(file);
  const meta = [mediaTypeLabel(file.mime, file.nome), formatFileSize(file.tamanho)].join(' · ') + (file.origem === 'sandbox' ? ' · computador da tarefa' : '');
  const thumbnail = file.previa.paginas[0];
  return (
    <li className="vb-ficheiro">
      {previewable ? (
        <button type="button" className="vb-ficheiro-miniatura" aria-label={`Abrir ${file.nome}`} onClick={onOpen}>
          {thumbnail ? <Loaded api={api} path={thumbnail} alt="" className="vb-ficheiro-imagem" compact /> : <FileTypeIcon mime={file.mime} size={18} />}
        </button>
      ) : (
        <span className="vb-ficheiro-miniatura">
          <FileTypeIcon mime={file.mime} size={18} />
        </span>
      )}
      <span className="vb-ficheiro-texto">
        <span className="vb-ficheiro-nome">{file.nome}</span>
        <span className="vb-ficheiro-meta">{meta}</span>
      </span>
      <span className="vb-ficheiro-acoes">
        <button type="button" className="vb-work-botao" aria-label={`Descarregar ${file.nome}`} title="Descarregar" disabled={busy} onClick={onDownload}>
          {busy ? <LoaderCircle size={14} className="vb-spin" aria-hidden /> : <Download size={14} aria-hidden />}
        </button>
        {previewable && (
          <button type="button" className="vb-work-botao" aria-label={`Pré-visualizar ${file.nome}`} title="Pré-visualizar" onClick={onOpen}>
            <Eye size={14} aria-hidden />
          </button>
        )}
        {onSave && (
          <button
            type="button"
            className="vb-work-botao"
            aria-label={file.naBiblioteca ? `${file.nome} já está na Biblioteca` : `Guardar ${file.nome} na Biblioteca`}
            title={file.naBiblioteca ? 'Na Biblioteca' : 'Guardar na Biblioteca'}
            disabled={file.naBiblioteca || busy}
            onClick={onSave}
          >
            {file.naBiblioteca ? <BookmarkCheck size={14} aria-hidden /> : <BookmarkPlus size={14} aria-hidden />}
          </button>
        )}
      </span>
    </li>
  );
}

export function TaskFiles({ api, sessionId, tarefa, versao, abrir, onAbrir, dimensoes, eventos, onFicheiros }: TaskFilesProps) {
  const { files, busy, notice, download, saveToLibrary } = useTaskFiles(api, sessionId, tarefa, versao, eventos);
  const [opened, setOpened] = useState<string | null>(null);
  const headingId = useId();

  useEffect(() => {
    onFicheiros?.(files);
  }, [files, onFicheiros]);
  useEffect(() => {
    if (abrir) setOpened(abrir);
  }, [abrir]);

  if (files.length === 0) return null;
  const images = files.filter(isImageFile);
  const others = files.filter((file) => !isImageFile(file));
  const openFile = opened ? files.find((file) => file.id === opened) : undefined;
  const closePreview = () => {
    setOpened(null);
    onAbrir?.(null);
  };

  return (
    <div className="vb-work-ficheiros">
      {images.length > 0 && (
        <section className="vb-galeria" aria-label={images.length === 1 ? 'Imagem' : `${images.length} imagens`} data-colunas={Math.min(images.length, 3)}>
          {images.map((file) => (
            <ImageTile key={file.id} api={api} file={file} size={dimensoes?.[file.id]} onOpen={() => setOpened(file.id)} />
          ))}
        </section>
      )}
      {others.length > 0 && (
        <section className="vb-ficheiros-lista" aria-labelledby={headingId}>
          <h3 id={headingId} className="vb-work-plano-titulo">
            Ficheiros <span className="vb-ficheiros-contagem">{others.length}</span>
          </h3>
          <ul>
            {others.map((file) => (
              <FileRow
                key={file.id}
                api={api}
                file={file}
                busy={busy.has(file.id)}
                onOpen={() => setOpened(file.id)}
                onDownload={() => download(file)}
                onSave={api.saveToLibrary && librarySavableTypes.has(file.mime) ? () => saveToLibrary(file) : undefined}
              />
            ))}
          </ul>
        </section>
      )}
      {notice && (
        <p className="vb-work-status-line" role="status">
          {notice}
        </p>
      )}
      {openFile && <FilePreview api={api} ficheiro={openFile} onClose={closePreview} onDownload={() => download(openFile)} />}
    </div>
  );
}
