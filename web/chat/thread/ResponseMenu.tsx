// The "Mais ações" menu of a reply: what it is, and what can be done with it.
import { BookOpen, Ellipsis, FileDown, Flag, Globe, PanelRight } from 'lucide-react';
import { Fragment, useCallback, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { MenuItemButton } from '../../app/ui/MenuItemButton';
import { useMenuKeys } from '../../app/ui/use-menu-keys';
import { useOutsideClose } from '../../app/ui/use-outside-close';
import { ReaderView } from './ReaderView';

export type ExportFormat = 'pdf' | 'docx' | 'pptx' | 'xlsx';

interface ResponseMenuProps {
  info: string[];
  texto?: string;
  onCanvas?: () => void;
  onExportar?: (format: ExportFormat) => void;
  onVerificar?: () => void;
  onDenunciar?: () => void;
}

interface Box {
  top: number;
  bottom: number;
  left: number;
}

export interface MenuPlacement {
  up: boolean;
  left: number;
  maxHeight: number;
}

// Where the menu opens, relative to its button: above or below, whichever has the room inside
// the thread (or the window), shifted left near the right edge but never past the left one.
export function menuPlacement(
  button: Box,
  area: { top: number; bottom: number },
  menu: { width: number; height: number },
  viewport: { width: number; height: number },
): MenuPlacement {
  const upper = Math.max(0, area.top) + 8;
  const lower = Math.min(viewport.height, area.bottom) - 8;
  const above = button.top - 6 - upper;
  const below = lower - button.bottom - 6;
  const up = menu.height <= above || above >= below;
  const left = Math.max(8 - button.left, Math.min(0, viewport.width - 8 - menu.width - button.left));
  return { up, left, maxHeight: Math.max(120, up ? above : below) };
}

const exportFormats: [ExportFormat, string][] = [
  ['pdf', 'PDF'],
  ['docx', 'Word'],
  ['pptx', 'PowerPoint'],
  ['xlsx', 'Excel'],
];

export function ResponseMenu({ info, texto, onCanvas, onExportar, onVerificar, onDenunciar }: ResponseMenuProps) {
  const [open, setOpen] = useState(false);
  const [reading, setReading] = useState(false);
  const [placement, setPlacement] = useState<MenuPlacement | null>(null);
  const wrap = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const line = info.join(' · ');
  const close = useCallback(() => setOpen(false), []);
  useOutsideClose(open, close, wrap);
  useMenuKeys(open, menu, { items: '[role="menuitem"]', close, trigger: button });

  useLayoutEffect(() => {
    if (!open) return;
    const place = () => {
      const trigger = button.current;
      const list = menu.current;
      if (!trigger || !list) return;
      const box = trigger.getBoundingClientRect();
      const thread = trigger.closest('.vb-thread')?.getBoundingClientRect() ?? { top: 0, bottom: window.innerHeight };
      setPlacement(
        menuPlacement(
          box,
          thread,
          { width: list.offsetWidth, height: list.scrollHeight },
          { width: window.innerWidth, height: window.innerHeight },
        ),
      );
    };
    place();
    window.addEventListener('resize', place);
    return () => window.removeEventListener('resize', place);
  }, [open]);

  const item = (label: string, icon: ReactNode, act: () => void, danger = false) => (
    <MenuItemButton
      label={label}
      icon={icon}
      danger={danger}
      onClick={() => {
        setOpen(false);
        act();
      }}
    />
  );

  return (
    <div className="vb-resp" ref={wrap}>
      <button
        ref={button}
        type="button"
        className="vb-action-btn"
        aria-label="Mais ações"
        aria-haspopup="menu"
        aria-expanded={open}
        title={line || 'Mais'}
        onClick={() => setOpen((on) => !on)}
      >
        <Ellipsis size={15} aria-hidden />
      </button>
      {open && (
        <div
          ref={menu}
          className={`vb-menu vb-menu-resposta${placement?.up ? ' is-acima' : ''}`}
          role="menu"
          style={placement ? { left: placement.left, maxHeight: placement.maxHeight } : { visibility: 'hidden' }}
        >
          {line && <div className="vb-menu-info">{line}</div>}
          {onCanvas && item('Abrir no Canvas', <PanelRight size={14} />, onCanvas)}
          {texto && texto.trim() !== '' && item('Vista de leitura', <BookOpen size={14} />, () => setReading(true))}
          {onVerificar && item('Verificar na web', <Globe size={14} />, onVerificar)}
          {onExportar && (
            <div className="vb-menu-section" role="group" aria-label="Exportar como">
              <div className="vb-menu-label">Exportar como</div>
              {exportFormats.map(([format, label]) => (
                <Fragment key={format}>{item(label, <FileDown size={14} />, () => onExportar(format))}</Fragment>
              ))}
            </div>
          )}
          {onDenunciar && (
            <>
              <hr className="vb-menu-sep" />
              {item('Denunciar resposta', <Flag size={14} />, onDenunciar, true)}
            </>
          )}
        </div>
      )}
      {reading && texto && <ReaderView texto={texto} onFechar={() => setReading(false)} />}
    </div>
  );
}
