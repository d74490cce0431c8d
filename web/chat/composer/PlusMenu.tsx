import { LoaderCircle, Paperclip, Plus } from 'lucide-react';
import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { ExitPresence } from '../../app/ui/ExitPresence';
import { useMenuKeys } from '../../app/ui/use-menu-keys';
import { useOutsideClose } from '../../app/ui/use-outside-close';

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

  // The attach menu: focus on its first entry, the menu keys walk it, Escape or a press outside closes it.
  useEffect(() => {
    if (!items) setPlusOpen(false);
  }, [items]);
  const closePlus = useCallback(() => setPlusOpen(false), []);
  useOutsideClose(plusOpen, closePlus, plusMenuRef, plusButton);
  useMenuKeys(plusOpen, plusMenuRef, { items: 'button', close: closePlus, trigger: plusButton, focusOnOpen: true });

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
          <div ref={plusMenuRef} className="vb-plus-menu" role="menu" aria-label="Anexar e conectores">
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
