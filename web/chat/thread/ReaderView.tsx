import { ModalSheet } from '../../app/ui/ModalSheet';
import { MarkdownView } from '../../render/MarkdownView';

// A reply on its own, in a wider dialog, for reading.
export function ReaderView({ texto, onFechar }: { texto: string; onFechar(): void }) {
  return (
    <ModalSheet open title="Vista de leitura" className="vb-reader" onClose={onFechar}>
      <div className="vb-reader-body">
        <MarkdownView text={texto} />
      </div>
    </ModalSheet>
  );
}
