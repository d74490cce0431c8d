// What the canvas shows: the editor, the sandboxed preview of HTML and SVG, or the document
// rendered as markdown (code as one highlighted block).
import { useDeferredValue, useMemo, useState } from 'react';
import { MarkdownView } from '../../render/MarkdownView';
import type { CanvasDocument } from './canvas-document';
import { lazyComponent } from '../../app/ui/lazy-component';
import { CodeLines } from './CodeLines';
import type { LargeTextEditorProps } from './LargeTextEditor';
import { usePageAddress } from './use-page-address';
import { boundedPreview, refusalNotice } from './preview-limits';

const LargeTextEditor = lazyComponent<LargeTextEditorProps>(async () => (await import('./LargeTextEditor')).default);

// Longer text is edited, and code shown, by views that draw only the lines in sight.
export const highlightLimit = 100_000;

const viewOptions = [
  { label: 'Pré-visualização', code: false },
  { label: 'Código', code: true },
] as const;

export interface CanvasBodyProps {
  doc: CanvasDocument;
  text: string;
  title: string;
  editing: boolean;
  preview: string | null;
  showCode: boolean;
  onText(text: string): void;
  onShowCode(showCode: boolean): void;
}

// The value as it was when last shown: a hidden view is not drawn again for every change of the
// text, only once it shows.
function useHeldWhileHidden<T>(value: T, shown: boolean): T {
  const [held, setHeld] = useState(value);
  if (shown && held !== value) setHeld(value);
  return shown ? value : held;
}

// The editor, the preview and the code are each kept once shown, hidden while another shows:
// switching between them then draws nothing again, however long the document.
export function CanvasBody({ doc, text, title, editing, preview, showCode, onText, onShowCode }: CanvasBodyProps) {
  const previewBar = preview !== null && !editing;
  const previewShown = previewBar && !showCode;
  const codeShown = !editing && !previewShown;

  // Chosen when editing starts, so that the editor never changes under the typing; kept while the
  // text stays on the same side of the limit.
  const long = text.length > highlightLimit;
  const [longEditor, setLongEditor] = useState<boolean | null>(null);
  if (editing && longEditor === null) setLongEditor(long);
  if (!editing && longEditor !== null && longEditor !== long) setLongEditor(null);
  const editorText = useHeldWhileHidden(text, editing);

  // The preview and the code take the text the editor gave only once it closes, and after the
  // switch has been drawn: a megabyte page or code view is never redrawn in the task of a click,
  // nor at every pause in the typing.
  const codeText = useDeferredValue(useHeldWhileHidden(text, !editing));
  const previewPage = useDeferredValue(useHeldWhileHidden(preview, !editing));
  const [previewKept, setPreviewKept] = useState(false);
  if (previewShown && !previewKept) setPreviewKept(true);
  // Read before any frame gets it: a page whose cost cannot be bounded shows a notice instead.
  const checked = useMemo(() => (previewKept && previewPage !== null ? boundedPreview(previewPage) : null), [previewKept, previewPage]);
  const previewAddress = usePageAddress(checked && 'page' in checked ? checked.page : null);
  // The code of a previewable document is drawn behind the preview after it shows, so that the
  // first "Código" only has to reveal it.
  const codeBehindPreview = useDeferredValue(previewBar, false);
  const [codeKept, setCodeKept] = useState(false);
  if ((codeBehindPreview || codeShown) && !codeKept) setCodeKept(true);

  const codeView =
    doc.kind === 'code' && codeText.length > highlightLimit ? (
      <CodeLines text={codeText} />
    ) : (
      <div className="vb-canvas-md">
        <MarkdownView text={doc.kind === 'code' ? `\`\`\`${doc.language ?? ''}\n${codeText}\n\`\`\`` : codeText} />
      </div>
    );

  const editorView = longEditor ? (
    <LargeTextEditor text={editorText} onText={onText} />
  ) : (
    <textarea
      className="vb-canvas-editor"
      aria-label="Editor do canvas"
      spellCheck={false}
      value={editorText}
      onChange={(event) => onText(event.target.value)}
    />
  );

  return (
    <>
      {previewBar && (
        <div className="vb-canvas-previa-barra">
          <div role="group" aria-label="O que mostrar">
            {viewOptions.map(({ label, code }) => (
              <button
                key={label}
                type="button"
                className={`vb-canvas-previa-opcao${showCode === code ? ' vb-canvas-previa-opcao-on' : ''}`}
                aria-pressed={showCode === code}
                onClick={() => onShowCode(code)}
              >
                {label}
              </button>
            ))}
          </div>
          {!showCode && <span className="vb-canvas-previa-nota">Sem scripts</span>}
        </div>
      )}
      <div className={`vb-canvas-body${previewBar ? ' vb-canvas-body-previa' : ''}`}>
        {longEditor !== null && (
          <div className="vb-canvas-vista" hidden={!editing}>
            {editorView}
          </div>
        )}
        {checked && 'refused' in checked && (
          <div className="vb-canvas-previa vb-canvas-previa-recusada" role="status" hidden={!previewShown}>
            <p>{refusalNotice(checked.refused)}</p>
          </div>
        )}
        {previewAddress !== null && (
          <div className="vb-canvas-previa" hidden={!previewShown}>
            {/* No permission at all: the page cannot run scripts, submit forms, open windows or reach the app. */}
            <iframe
              className="vb-canvas-previa-quadro"
              title={`Pré-visualização de ${title || 'documento'}`}
              sandbox=""
              referrerPolicy="no-referrer"
              src={previewAddress}
            />
          </div>
        )}
        {codeKept && (
          <div className={`vb-canvas-codigo${codeShown ? '' : ' vb-canvas-codigo-oculto'}`}>
            {codeView}
          </div>
        )}
      </div>
    </>
  );
}
