// The full-screen viewer in which the task's live browser or its replay opens. Escape closes it
// unless something inside already used the key (the live view keeps Shift+Escape for itself), and
// Tab stays among its visible controls, the folding summaries included.
import { Earth, X } from 'lucide-react';
import { useEffect, useId, useRef, type ReactNode } from 'react';
import { Portal } from '../../../app/ui/Portal';
import { shortUrl } from './urls';

const focusable = [
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'textarea:not([disabled])',
  'select:not([disabled])',
  'a[href]',
  'summary',
  '[tabindex]:not([tabindex="-1"])',
].join(',');

// Shown on screen: not inside a closed fold, a hidden or inert part, or one without display.
const visible = (element: HTMLElement) =>
  !element.closest('[hidden], [inert]') && (typeof element.checkVisibility !== 'function' || element.checkVisibility());

function focusCycle(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(focusable)].filter(visible);
}

export interface TaskViewerDialogProps {
  titulo: string;
  url?: string;
  onClose(): void;
  children?: ReactNode;
}

export function TaskViewerDialog(props: TaskViewerDialogProps) {
  return (
    <Portal>
      <Viewer {...props} />
    </Portal>
  );
}

function Viewer({ titulo, url, onClose, children }: TaskViewerDialogProps) {
  const dialog = useRef<HTMLDivElement>(null);
  const close = useRef<HTMLButtonElement>(null);
  const titleId = useId();
  const onCloseRef = useRef(onClose);
  onCloseRef.current = onClose;

  useEffect(() => {
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    close.current?.focus();
    const onKey = (event: KeyboardEvent) => {
      const root = dialog.current;
      if (!root) return;
      if (event.key === 'Escape' && !event.defaultPrevented) {
        event.preventDefault();
        onCloseRef.current();
      } else if (event.key === 'Tab') {
        const items = focusCycle(root);
        if (items.length === 0) return;
        const at = items.indexOf(document.activeElement as HTMLElement);
        const next = event.shiftKey ? (at <= 0 ? items.length - 1 : at - 1) : at === -1 || at === items.length - 1 ? 0 : at + 1;
        event.preventDefault();
        items[next].focus();
      }
    };
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('keydown', onKey);
      if (previous?.isConnected) previous.focus({ preventScroll: true });
    };
  }, []);

  return (
    <div className="vb-modal-backdrop vb-visor-veu">
      <div ref={dialog} className="vb-visor" role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <div className="vb-visor-cabeca">
          <Earth size={16} aria-hidden />
          <h2 id={titleId} className="vb-visor-titulo">
            {titulo}
          </h2>
          {url && <span className="vb-visor-url">{shortUrl(url, 60)}</span>}
          <button ref={close} type="button" className="vb-work-botao" onClick={onClose}>
            <X size={14} aria-hidden /> Fechar
          </button>
        </div>
        <div className="vb-visor-corpo">{children}</div>
      </div>
    </div>
  );
}
