// The modal frame of the settings: a sidebar with search and grouped sections, and the open
// section beside it. Below 800 px the two halves are two screens with a back button between them.
import { ArrowLeft, ChevronRight, Search, X, type LucideIcon } from 'lucide-react';
import { Fragment, memo, useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { filterSettingsItems } from './settings-search';

export interface SettingsFrameItem {
  id: string;
  label: string;
  icon: LucideIcon;
  alias?: string;
  group?: string;
}

export interface SettingsFrameProps {
  open: boolean;
  active: string;
  onSelect(id: string): void;
  onClose(): void;
  items: readonly SettingsFrameItem[];
  children?: ReactNode;
  footer?: ReactNode;
  actions?: ReactNode;
  initialMobileDetail?: boolean;
}

const narrowQuery = '(max-width: 800px)';

function isNarrow(): boolean {
  return window.matchMedia?.(narrowQuery).matches ?? false;
}

// One section's entry, drawn again only when it becomes or stops being the open one: typing in the
// search redraws the list, not every icon in it.
const NavButton = memo(function NavButton({
  item,
  current,
  onChoose,
}: {
  item: SettingsFrameItem;
  current: boolean;
  onChoose(id: string): void;
}) {
  const Icon = item.icon;
  return (
    <button type="button" aria-current={current ? 'page' : undefined} onClick={() => onChoose(item.id)}>
      <Icon size={18} aria-hidden="true" />
      <span>{item.label}</span>
      <ChevronRight size={16} className="vb-preferences-chevron" aria-hidden="true" />
    </button>
  );
});

export function SettingsFrame({
  open,
  active,
  onSelect,
  onClose,
  items,
  children,
  footer,
  actions,
  initialMobileDetail = false,
}: SettingsFrameProps) {
  const dialog = useRef<HTMLDialogElement>(null);
  const searchField = useRef<HTMLInputElement>(null);
  const backButton = useRef<HTMLButtonElement>(null);
  const nav = useRef<HTMLElement>(null);
  const content = useRef<HTMLDivElement>(null);
  const [search, setSearch] = useState('');
  const [detail, setDetail] = useState(initialMobileDetail);
  const firstDetailRun = useRef(true);

  useEffect(() => {
    const element = dialog.current;
    if (!element) return;
    if (open) {
      setSearch('');
      setDetail(initialMobileDetail);
      if (!element.open) {
        // Shown in a task of its own: drawing the sections and the dialog's first style and layout
        // (which showing it forces at once, to find what takes the focus) never add up in one task.
        const show = setTimeout(() => {
          element.showModal();
          if (!isNarrow()) searchField.current?.focus();
        });
        return () => clearTimeout(show);
      }
    } else if (element.open) {
      element.close();
    }
    // Runs on `open` alone: the detail flag starts again at each opening only.
  }, [open]);

  useEffect(() => {
    if (firstDetailRun.current) {
      firstDetailRun.current = false;
      return;
    }
    if (!open || !isNarrow()) return;
    if (detail) backButton.current?.focus();
    else nav.current?.querySelector<HTMLButtonElement>('[aria-current="page"]')?.focus();
    // Only a change of the flag moves the focus.
  }, [detail]);

  useEffect(() => {
    content.current?.scrollTo?.({ top: 0 });
  }, [active]);

  const latestSelect = useRef(onSelect);
  latestSelect.current = onSelect;
  const choose = useCallback((id: string) => {
    latestSelect.current(id);
    setDetail(true);
  }, []);

  const shown = filterSettingsItems(items, search);
  const activeLabel = items.find((item) => item.id === active)?.label ?? '';

  return (
    <dialog
      ref={dialog}
      className="vb-preferences-dialog"
      aria-label="Definições"
      onCancel={(event) => {
        event.preventDefault();
        onClose();
      }}
      onClick={(event) => {
        if (event.target !== event.currentTarget) return;
        const box = event.currentTarget.getBoundingClientRect();
        const inside =
          event.clientX >= box.left && event.clientX <= box.right && event.clientY >= box.top && event.clientY <= box.bottom;
        if (!inside) onClose();
      }}
    >
      <div className="vb-preferences-layout" data-mobile-detail={detail}>
        <aside className="vb-preferences-sidebar">
          <div className="vb-preferences-sidebar-heading">
            <button type="button" className="vb-preferences-close" aria-label="Fechar definições" onClick={onClose}>
              <X size={20} aria-hidden="true" />
            </button>
            <span>Definições</span>
          </div>
          <label className="vb-preferences-search">
            <Search size={17} aria-hidden="true" />
            <input
              ref={searchField}
              type="search"
              value={search}
              spellCheck={false}
              autoComplete="off"
              autoCorrect="off"
              placeholder="Procurar definições"
              aria-label="Procurar nas definições"
              onChange={(event) => setSearch(event.target.value)}
            />
          </label>
          <nav ref={nav} className="vb-preferences-nav" aria-label="Secções das definições">
            {shown.map((item, index) => {
              const heading = item.group && (index === 0 || shown[index - 1].group !== item.group);
              return (
                <Fragment key={item.id}>
                  {heading ? <p className="vb-preferences-group">{item.group}</p> : null}
                  <NavButton item={item} current={item.id === active} onChoose={choose} />
                </Fragment>
              );
            })}
          </nav>
          {shown.length === 0 ? (
            <p className="vb-preferences-empty" role="status">
              Sem resultados. Experimenta “tema”, “conta” ou “dados”.
            </p>
          ) : null}
          {footer ? <div className="vb-preferences-footer">{footer}</div> : null}
        </aside>
        <section className="vb-preferences-main">
          <header className="vb-preferences-header">
            <button
              ref={backButton}
              type="button"
              className="vb-preferences-back"
              aria-label="Voltar às definições"
              onClick={() => setDetail(false)}
            >
              <ArrowLeft size={20} aria-hidden="true" />
            </button>
            <h2>{activeLabel}</h2>
          </header>
          <div ref={content} className="vb-preferences-content">
            {children}
          </div>
          {actions}
        </section>
      </div>
    </dialog>
  );
}
