import { LoaderCircle, Paperclip, Plus } from 'lucide-react';
import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { ExitPresence } from '../../app/ui/ExitPresence';

export interface PlusMenuProps {
  // Further entries (the connectors); without them the button attaches a file at once.
  items?: ReactNode;
  uploading: boolean;
  onAttach(): void;
}

// The composer's "+" button and, when there are further entries, its attach menu.
export function PlusMenu({ items, uploading, onAttach }: PlusMenuProps) {
  const [plusOpen, setPlusOpen] = useState(false);
  const plusButton = useRef<HTMLButtonElement>(null);
  const plusMenuRef = useRef<HTMLDivElement>(null);

  // The attach menu: focus on its first entry, arrows walk it, Escape or a press outside closes it.
  useEffect(() => {
    if (!items) setPlusOpen(false);
  }, [items]);
  useEffect(() => {
    if (!plusOpen) return;
    plusMenuRef.current?.querySelector<HTMLElement>('button')?.focus();
    const onMouseDown = (event: MouseEvent) => {
      const target = event.target as Node;
      if (plusMenuRef.current?.contains(target) || plusButton.current?.contains(target)) return;
      setPlusOpen(false);
    };
    document.addEventListener('mousedown', onMouseDown);
    return () => document.removeEventListener('mousedown', onMouseDown);
  }, [plusOpen]);

  const onPlusKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      setPlusOpen(false);
      plusButton.current?.focus();
      return;
    }
    if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
    event.preventDefault();
    const entries = [...event.currentTarget.querySelectorAll<HTMLElement>('button')];
    const at = entries.indexOf(document.activeElement as HTMLElement);
    const step = event.key === 'ArrowDown' ? 1 : -1;
    entries[(at + step + entries.length) % entries.length]?.focus();
  };

  return (
    <div className="vb-plus">
      <button
        ref={plusButton}
        type="button"
        className="vb-composer-tool"
        aria-label={items ? 'Anexar e conectores' : 'Anexar ficheiro'}
        title={items ? 'Anexar e conectores' : 'Anexar'}
        aria-haspopup={items ? 'menu' : undefined}
        aria-expanded={items ? plusOpen : undefined}
        disabled={uploading}
        onClick={() => (items ? setPlusOpen((was) => !was) : onAttach())}
      >
        {uploading ? <LoaderCircle size={18} className="vb-spin" aria-hidden /> : <Plus size={18} aria-hidden />}
      </button>
      <ExitPresence>
        {items && plusOpen && (
          <div ref={plusMenuRef} className="vb-plus-menu" role="menu" aria-label="Anexar e conectores" onKeyDown={onPlusKeyDown}>
            <button
              type="button"
              role="menuitem"
              className="vb-plus-item"
              onClick={() => {
                setPlusOpen(false);
                onAttach();
              }}
            >
              <Paperclip size={16} aria-hidden />
              Anexar ficheiros
            </button>
            {items}
          </div>
        )}
      </ExitPresence>
    </div>
  );
}
