// A task file in a dialog: an image as it is; a document on its page images or its PDF rendering.
// The PDF rendering's bytes are retyped as application/pdf, so the frame only ever holds the
// engine's PDF viewer, whatever the service sent; the frame is sandboxed but for the scripts and
// the origin that viewer needs to read the bytes, so it opens no window, sends no form and never
// navigates the application.
import { Download, LoaderCircle, X } from 'lucide-react';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { FileTypeIcon } from '../../../chat/thread/FileTypeIcon';
import { ModalSheet } from '../../../app/ui/ModalSheet';
import type { WorkGroup } from '../../client/work-group';
import { isImageFile, type WorkFile } from './task-files';
import { useFileBlobUrl } from './use-file-blob-url';

export interface FilePreviewProps {
  api: Pick<WorkGroup, 'fileBlob'>;
  ficheiro: WorkFile;
  onClose(): void;
  onDownload(): void;
}

function Shown({ api, path, as, render }: { api: FilePreviewProps['api']; path: string; as?: string; render(url: string): ReactNode }) {
  const { url, error } = useFileBlobUrl(api, path, as);
  if (error) return <p className="vb-previa-aviso">Não foi possível carregar a pré-visualização.</p>;
  if (!url) {
    return (
      <p className="vb-previa-aviso">
        <LoaderCircle size={14} className="vb-spin" aria-hidden /> A carregar…
      </p>
    );
  }
  return <>{render(url)}</>;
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
    content = <Shown api={api} path={pages[0] ?? ficheiro.url} render={(url) => <img className="vb-previa-imagem" src={url} alt={nome} />} />;
  } else if (asPdf && previa.pdf) {
    content = (
      <Shown
        api={api}
        path={previa.pdf}
        as="application/pdf"
        render={(url) => <iframe className="vb-previa-pdf" title={`Pré-visualização de ${nome}`} sandbox="allow-scripts allow-same-origin" referrerPolicy="no-referrer" src={url} />}
      />
    );
  } else if (pages.length > 0) {
    content = (
      <Shown
        api={api}
        path={pages[page]}
        render={(url) => <img className="vb-previa-imagem" src={url} alt={`Pré-visualização de ${nome}, página ${page + 1}`} />}
      />
    );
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
