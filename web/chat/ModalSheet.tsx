// A modal dialog over a dimmed backdrop: Escape, its close button or a click on the backdrop
// closes it, and the focus stays inside while it is open.
import { X } from 'lucide-react';
import { useEffect, useId, useRef, type ReactNode } from 'react';
import { Portal } from '../app/ui/Portal';
import { useFocusTrap } from '../app/ui/use-focus-trap';

interface ModalSheetProps {
  open: boolean;
  title: string;
  className?: string;
  onClose(): void;
  children?: ReactNode;
}

export function ModalSheet({ open, title, className, onClose, children }: ModalSheetProps) {
  return <Portal>{open && <Sheet title={title} className={className} onClose={onClose}>{children}</Sheet>}</Portal>;
}

function Sheet({ title, className, onClose, children }: Omit<ModalSheetProps, 'open'>) {
  const dialog = useRef<HTMLDivElement>(null);
  const titleId = useId();
  useFocusTrap(dialog);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [onClose]);
  return (
    <div className="vb-modal-backdrop" onMouseDown={(event) => event.target === event.currentTarget && onClose()}>
      <div ref={dialog} className={`vb-modal${className ? ` ${className}` : ''}`} role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <div className="vb-modal-head">
          <h2 id={titleId} className="vb-modal-title">
            {title}
          </h2>
          <button type="button" className="vb-modal-close" aria-label="Fechar" onClick={onClose}>
            <X size={16} aria-hidden />
          </button>
        </div>
        <div className="vb-modal-body">{children}</div>
      </div>
    </div>
  );
}
