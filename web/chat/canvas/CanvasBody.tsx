// What the canvas shows: the editor, the sandboxed preview of HTML and SVG, or the document
// rendered as markdown (code as one highlighted block).
import { useState } from 'react';
import { MarkdownView } from '../../render/MarkdownView';
import type { CanvasDocument } from './canvas-document';
import { lazyComponent } from '../../app/ui/lazy-component';
import { CodeLines } from './CodeLines';
import type { LargeTextEditorProps } from './LargeTextEditor';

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

export function CanvasBody({ doc, text, title, editing, preview, showCode, onText, onShowCode }: CanvasBodyProps) {
  const previewBar = preview !== null && !editing;
  // Once shown, the code stays mounted beside the preview, and each is hidden while the other
  // shows: switching then redraws neither, however long the document.
  const [codeShown, setCodeShown] = useState(false);
  if (previewBar && showCode && !codeShown) setCodeShown(true);
  // Chosen when editing starts, so that the editor never changes under the typing.
  const [longEditor, setLongEditor] = useState<boolean | null>(null);
  if (editing && longEditor === null) setLongEditor(text.length > highlightLimit);
  if (!editing && longEditor !== null) setLongEditor(null);

  const codeView =
    doc.kind === 'code' && text.length > highlightLimit ? (
      <CodeLines text={text} />
    ) : (
      <div className="vb-canvas-md">
        <MarkdownView text={doc.kind === 'code' ? `\`\`\`${doc.language ?? ''}\n${text}\n\`\`\`` : text} />
      </div>
    );

  let content;
  if (editing && longEditor) {
    content = <LargeTextEditor text={text} onText={onText} />;
  } else if (editing) {
    content = (
      <textarea
        className="vb-canvas-editor"
        aria-label="Editor do canvas"
        spellCheck={false}
        value={text}
        onChange={(event) => onText(event.target.value)}
      />
    );
  } else if (preview !== null) {
    content = (
      <>
        <div className="vb-canvas-previa" hidden={showCode}>
          {/* No permission at all: the page cannot run scripts, submit forms, open windows or reach the app. */}
          <iframe
            className="vb-canvas-previa-quadro"
            title={`Pré-visualização de ${title || 'documento'}`}
            sandbox=""
            referrerPolicy="no-referrer"
            srcDoc={preview}
          />
        </div>
        {(showCode || codeShown) && (
          <div className="vb-canvas-codigo" hidden={!showCode}>
            {codeView}
          </div>
        )}
      </>
    );
  } else {
    content = codeView;
  }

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
      <div className={`vb-canvas-body${previewBar ? ' vb-canvas-body-previa' : ''}`}>{content}</div>
    </>
  );
}
