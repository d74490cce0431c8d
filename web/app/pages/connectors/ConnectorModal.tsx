import { X } from 'lucide-react';
import { useEffect, useRef, type ReactNode } from 'react';
import { useFocusTrap } from '../../ui/use-focus-trap';

// The connectors page's dialog: Escape, its close button or a press on the backdrop closes it.
export function ConnectorModal({ titulo, onFechar, children }: { titulo: ReactNode; onFechar(): void; children?: ReactNode }) {
  const dialog = useRef<HTMLDivElement>(null);
  useFocusTrap(dialog);
  const close = useRef(onFechar);
  close.current = onFechar;
  useEffect(() => {
    // Held before a surrounding native dialog hears it, so Escape closes this one alone.
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      event.stopPropagation();
      close.current();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, []);
  return (
    <div className="vb-modal-backdrop" onClick={onFechar}>
      <div ref={dialog} className="vb-modal vb-lig-modal" role="dialog" aria-modal="true" onClick={(event) => event.stopPropagation()}>
        <div className="vb-modal-head">
          <h2 className="vb-modal-title">{titulo}</h2>
          <button type="button" className="vb-modal-close" aria-label="Fechar" onClick={onFechar}>
            <X size={16} aria-hidden="true" />
          </button>
        </div>
        <div className="vb-modal-body">{children}</div>
      </div>
    </div>
  );
}
