// The canvas: one reply worked on as a document beside the conversation, with numbered versions,
// a sandboxed preview, the library, copying and downloading. The host keeps the document; the
// panel keeps the working text and is reset when another document is opened.
import { BookmarkCheck, Check, Copy, Download, Eye, LoaderCircle, PanelRightClose, Pencil, Save } from 'lucide-react';
import { useEffect, useMemo, useState, type ReactNode } from 'react';
import { usePlatform } from '../../app/providers';
import { downloadWithLink } from '../../app/ui/download-link';
import { CanvasBody } from './CanvasBody';
import { downloadName, previewDocument, type CanvasDocument } from './canvas-document';
import { useLibrarySave } from './use-library-save';

const copiedMs = 1500;

export interface CanvasPanelProps {
  doc: CanvasDocument;
  onUpdate(doc: CanvasDocument): void;
  onClose(): void;
}

export function CanvasPanel({ doc, onUpdate, onClose }: CanvasPanelProps) {
  const platform = usePlatform();
  const versionText = doc.versions[doc.current] ?? '';
  const [text, setText] = useState(versionText);
  const [title, setTitle] = useState(doc.title);
  const [editing, setEditing] = useState(false);
  const [showCode, setShowCode] = useState(false);
  const [copied, setCopied] = useState(false);
  const library = useLibrarySave(doc);

  const [forId, setForId] = useState(doc.id);
  if (forId !== doc.id) {
    setForId(doc.id);
    setText(versionText);
    setTitle(doc.title);
    setEditing(false);
    setShowCode(false);
  }

  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), copiedMs);
    return () => clearTimeout(timer);
  }, [copied]);

  // The editor hides the preview, so a keystroke in a long document computes none.
  const preview = useMemo(
    () => (doc.kind === 'code' && !editing ? previewDocument(doc.language ?? '', text) : null),
    [doc.kind, doc.language, editing, text],
  );
  const changed = text !== versionText;
  const libraryOn = library.saved || library.flash;

  let libraryIcon: ReactNode = <Save size={15} aria-hidden />;
  if (library.saving) libraryIcon = <LoaderCircle size={15} className="vb-spin" aria-hidden />;
  else if (library.flash) libraryIcon = <Check size={15} aria-hidden />;
  else if (library.saved) libraryIcon = <BookmarkCheck size={15} aria-hidden />;

  const button = (label: string, icon: ReactNode, act: () => void, extra: { on?: boolean; disabled?: boolean } = {}) => (
    <button
      type="button"
      className={`vb-canvas-btn${extra.on ? ' vb-canvas-btn-on' : ''}`}
      aria-label={label}
      title={label}
      disabled={extra.disabled}
      onClick={act}
    >
      {icon}
    </button>
  );

  return (
    <aside className="vb-canvas" role="complementary" aria-label="Canvas">
      <header className="vb-canvas-head">
        <input
          className="vb-canvas-title"
          aria-label="Título do canvas"
          spellCheck={false}
          value={title}
          onChange={(event) => setTitle(event.target.value)}
          onBlur={() => title !== doc.title && onUpdate({ ...doc, title })}
        />
        <span className="vb-canvas-kind">{doc.kind === 'code' ? doc.language || 'código' : 'documento'}</span>
        {button(
          library.saved ? 'Atualizar na Biblioteca' : 'Guardar na Biblioteca',
          libraryIcon,
          () => void library.save(title, text),
          { on: libraryOn, disabled: library.saving },
        )}
        {editing
          ? button('Pré-visualizar', <Eye size={15} aria-hidden />, () => setEditing(false), { on: true })
          : button('Editar', <Pencil size={15} aria-hidden />, () => setEditing(true))}
        {button('Copiar', copied ? <Check size={15} aria-hidden /> : <Copy size={15} aria-hidden />, () => {
          platform.copyText(text).then(
            () => setCopied(true),
            () => {},
          );
        })}
        {button('Transferir', <Download size={15} aria-hidden />, () =>
          downloadWithLink(new Blob([text], { type: 'text/plain;charset=utf-8' }), downloadName(title, doc)),
        )}
        {button('Fechar canvas', <PanelRightClose size={15} aria-hidden />, onClose)}
      </header>
      <CanvasBody
        key={doc.id}
        doc={doc}
        text={text}
        title={title}
        editing={editing}
        preview={preview}
        showCode={showCode}
        onText={setText}
        onShowCode={setShowCode}
      />
      <footer className="vb-canvas-foot">
        <div className="vb-canvas-versions">
          {doc.versions.map((version, index) => (
            <button
              key={index}
              type="button"
              className={`vb-canvas-ver${index === doc.current ? ' vb-canvas-ver-on' : ''}`}
              title={`Versão ${index + 1}`}
              onClick={() => {
                setText(version);
                onUpdate({ ...doc, current: index });
              }}
            >
              v{index + 1}
            </button>
          ))}
          {changed && (
            <span className="vb-canvas-dirty" title="Alterações por guardar">
              •
            </span>
          )}
        </div>
        <button
          type="button"
          className="vb-canvas-save"
          disabled={!changed}
          onClick={() => onUpdate({ ...doc, title, versions: [...doc.versions, text], current: doc.versions.length })}
        >
          Guardar versão
        </button>
      </footer>
    </aside>
  );
}
