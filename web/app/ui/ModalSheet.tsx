// The one modal dialog of the application, over a dimmed veil: Escape (unless something inside
// already used the key), its close button or a press on the veil closes it, and the focus stays
// inside while it is open and goes back when it closes.
import { X } from 'lucide-react';
import { useEffect, useId, useRef, type ReactNode } from 'react';
import { Portal } from './Portal';
import { useFocusTrap } from './use-focus-trap';

interface ModalSheetProps {
  open: boolean;
  onClose(): void;
  // Shown in the sheet's head beside the close button; it names the dialog unless `label` does.
  title?: ReactNode;
  label?: string;
  className?: string;
  veilClassName?: string;
  // Without a head the children are the whole sheet, close button included.
  head?: boolean;
  // False for a sheet that fills the screen around work in progress, where a stray press beside it
  // must not close it.
  veilCloses?: boolean;
  // Opened from inside a native modal dialog: drawn in place, since everything outside that
  // dialog is inert, and hearing Escape before the dialog does, so that only the sheet closes.
  nested?: boolean;
  children?: ReactNode;
}

export function ModalSheet({ open, nested = false, ...sheet }: ModalSheetProps) {
  if (nested) return open ? <Sheet nested {...sheet} /> : null;
  return <Portal>{open && <Sheet {...sheet} />}</Portal>;
}

function Sheet({
  onClose,
  title,
  label,
  className,
  veilClassName,
  head = true,
  veilCloses = true,
  nested = false,
  children,
}: Omit<ModalSheetProps, 'open'>) {
  const dialog = useRef<HTMLDivElement>(null);
  const titleId = useId();
  useFocusTrap(dialog);
  const close = useRef(onClose);
  close.current = onClose;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented) return;
      if (nested) {
        event.preventDefault();
        event.stopPropagation();
      }
      close.current();
    };
    const target = nested ? window : document;
    target.addEventListener('keydown', onKey as EventListener, nested);
    return () => target.removeEventListener('keydown', onKey as EventListener, nested);
  }, [nested]);
  const named = label === undefined && head && title !== undefined;
  return (
    <div
      className={`vb-modal-backdrop${veilClassName ? ` ${veilClassName}` : ''}`}
      onMouseDown={(event) => veilCloses && event.target === event.currentTarget && onClose()}
    >
      <div
        ref={dialog}
        className={head ? `vb-modal${className ? ` ${className}` : ''}` : className}
        role="dialog"
        aria-modal="true"
        aria-label={label}
        aria-labelledby={named ? titleId : undefined}
      >
        {head ? (
          <>
            <div className="vb-modal-head">
              <h2 id={titleId} className="vb-modal-title">
                {title}
              </h2>
              <button type="button" className="vb-modal-close" aria-label="Fechar" onClick={onClose}>
                <X size={16} aria-hidden />
              </button>
            </div>
            <div className="vb-modal-body">{children}</div>
          </>
        ) : (
          children
        )}
      </div>
    </div>
  );
}
