// A task file in a dialog: an image as it is; a document on its page images or its PDF rendering.
// The PDF rendering is shown as images of its pages drawn by the native side: bytes from the
// service never load in a frame of the app's origin, where a script inside them could reach the
// page.
import { Download, LoaderCircle, X } from 'lucide-react';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { FileTypeIcon } from '../../../app/ui/FileTypeIcon';
import { ModalSheet } from '../../../app/ui/ModalSheet';
import type { WorkGroup } from '../../client/work-group';
import { isImageFile, type WorkFile } from './task-files';
import { usePdfPageUrls } from './pdf-pages';
import { FileImage } from './FileImage';

export interface FilePreviewProps {
  api: Pick<WorkGroup, 'fileBlob'>;
  ficheiro: WorkFile;
  onClose(): void;
  onDownload(): void;
}

function Status({ error }: { error: boolean }) {
  if (error) return <p className="vb-previa-aviso">Não foi possível carregar a pré-visualização.</p>;
  return (
    <p className="vb-previa-aviso">
      <LoaderCircle size={14} className="vb-spin" aria-hidden /> A carregar…
    </p>
  );
}

function Shown({ api, path, alt, onDownload }: { api: FilePreviewProps['api']; path: string; alt: string; onDownload(): void }) {
  return <FileImage api={api} path={path} className="vb-previa-imagem" alt={alt} pending={<Status error={false} />} fallback={<Status error />} onSave={onDownload} />;
}

function PdfPages({ path, nome }: { path: string; nome: string }) {
  const { urls, done, notice, error } = usePdfPageUrls(path);
  if (urls.length === 0 && !notice) return <Status error={error} />;
  return (
    <div className="vb-previa-pdf" role="document" aria-label={`Pré-visualização de ${nome}`}>
      {urls.map((url, index) => (
        <img key={url} className="vb-previa-pdf-pagina" src={url} alt={`Pré-visualização de ${nome}, página ${index + 1}`} />
      ))}
      {!done && <Status error={false} />}
      {notice && (
        <p className="vb-previa-aviso" role="status">
          {notice}
        </p>
      )}
    </div>
  );
}

export function FilePreview({ api, ficheiro, onClose, onDownload }: FilePreviewProps) {
  return (
    <ModalSheet open onClose={onClose} label={ficheiro.nome} head={false} className="vb-previa">
      <PreviewBody api={api} ficheiro={ficheiro} onClose={onClose} onDownload={onDownload} />
    </ModalSheet>
  );
}

function PreviewBody({ api, ficheiro, onClose, onDownload }: FilePreviewProps) {
  const { nome, previa } = ficheiro;
  const pages = previa.paginas;
  const [asPdf, setAsPdf] = useState(pages.length === 0);
  const [page, setPage] = useState(0);
  const close = useRef<HTMLButtonElement>(null);
  // After the dialog's own focus handling has run, so the focus still goes back where it was.
  useEffect(() => queueMicrotask(() => close.current?.focus()), []);

  let content: ReactNode;
  if (isImageFile(ficheiro)) {
    content = <Shown api={api} path={pages[0] ?? ficheiro.url} alt={nome} onDownload={onDownload} />;
  } else if (asPdf && previa.pdf) {
    content = <PdfPages path={previa.pdf} nome={nome} />;
  } else if (pages.length > 0) {
    content = <Shown api={api} path={pages[page]} alt={`Pré-visualização de ${nome}, página ${page + 1}`} onDownload={onDownload} />;
  } else {
    content = <p className="vb-previa-aviso">Este ficheiro não tem pré-visualização. Descarrega-o para o abrir.</p>;
  }

  return (
    <>
      <div className="vb-previa-cabeca">
        <FileTypeIcon mime={ficheiro.mime} size={16} />
        <span className="vb-previa-nome">{nome}</span>
        <button type="button" className="vb-work-botao" onClick={onDownload}>
          <Download size={14} aria-hidden /> Descarregar
        </button>
        <button ref={close} type="button" className="vb-work-botao" onClick={onClose}>
          <X size={14} aria-hidden /> Fechar
        </button>
      </div>
      {!isImageFile(ficheiro) && (previa.pdf || pages.length > 1) && (
        <div className="vb-previa-paginas">
          {previa.pdf && pages.length > 0 && (
            <button type="button" className="vb-work-botao" onClick={() => setAsPdf((was) => !was)}>
              {asPdf ? 'Ver as páginas' : 'Ver em PDF'}
            </button>
          )}
          {!asPdf &&
            pages.length > 1 &&
            pages.map((_, index) => (
              <button key={index} type="button" className="vb-work-botao" aria-label={`Página ${index + 1}`} aria-current={index === page || undefined} onClick={() => setPage(index)}>
                {index + 1}
              </button>
            ))}
        </div>
      )}
      <div className="vb-previa-conteudo">{content}</div>
    </>
  );
}
