import { Check, ChevronDown } from 'lucide-react';
import { useCallback, useEffect, useId, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { Portal } from './Portal';
import { opensOnArrows, useMenuKeys } from './use-menu-keys';
import { useOutsideClose } from './use-outside-close';

export { typeaheadTarget } from './use-menu-keys';

export interface SelectOption<V extends string = string> {
  value: V;
  label: string;
  description?: string;
}

export interface SelectMenuProps<V extends string = string> {
  label: string;
  value: V;
  options: readonly SelectOption<V>[];
  onChange(value: V): void;
  disabled?: boolean;
  preferAbove?: boolean;
  menuClassName?: string;
  triggerContent?: ReactNode;
}

export interface MenuPlacement {
  left: number;
  top: number;
  width: number;
  maxHeight: number;
}

const margin = 12;
const gap = 8;
const roomWanted = 240;

// Where the menu goes: below the trigger unless there is clearly more room above (or the caller
// prefers above and there is enough there), always inside the window.
export function placeSelectMenu(
  trigger: { left: number; top: number; bottom: number },
  viewport: { width: number; height: number },
  contentHeight: number | null,
  preferAbove: boolean,
): MenuPlacement {
  const width = Math.min(320, viewport.width - 24);
  const below = viewport.height - trigger.bottom - 16;
  const above = trigger.top - 16;
  const upwards = preferAbove ? above >= Math.min(roomWanted, below) : below < roomWanted && above > below;
  const maxHeight = Math.max(48, Math.min(380, upwards ? above : below));
  const height = Math.min(contentHeight ?? maxHeight, maxHeight);
  const left = Math.max(margin, Math.min(trigger.left, viewport.width - width - margin));
  const top = upwards ? Math.max(margin, trigger.top - height - gap) : trigger.bottom + gap;
  return { left, top, width, maxHeight };
}

// A list-box menu: a trigger that shows the current choice and a floating list of options.
export function SelectMenu<V extends string = string>({
  label,
  value,
  options,
  onChange,
  disabled = false,
  preferAbove = false,
  menuClassName = '',
  triggerContent,
}: SelectMenuProps<V>) {
  const [open, setOpen] = useState(false);
  const [placement, setPlacement] = useState<MenuPlacement>({ left: 0, top: 0, width: 300, maxHeight: 320 });
  const triggerRef = useRef<HTMLButtonElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  const menuId = useId();

  const current = options.find((option) => option.value === value);
  const currentLabel = current?.label ?? label;

  const close = useCallback(() => setOpen(false), []);

  const place = useCallback(() => {
    const trigger = triggerRef.current;
    if (!trigger) return;
    const menu = menuRef.current;
    const rect = trigger.getBoundingClientRect();
    const contentHeight = menu && menu.scrollHeight > 0 ? menu.scrollHeight : null;
    const next = placeSelectMenu(rect, { width: window.innerWidth, height: window.innerHeight }, contentHeight, preferAbove);
    setPlacement((old) =>
      old.left === next.left && old.top === next.top && old.width === next.width && old.maxHeight === next.maxHeight
        ? old
        : next,
    );
  }, [preferAbove]);

  // Placement on open; the menu keys then put the focus on the selected option.
  useLayoutEffect(() => {
    if (open) place();
  }, [open, place]);
  const closeAndReturn = useMenuKeys(open, menuRef, {
    items: '[role="option"]',
    close,
    trigger: triggerRef,
    focusOnOpen: true,
    typeahead: true,
  });

  // Follow the window, any scroll and the menu's own size while open.
  useEffect(() => {
    if (!open) return;
    window.addEventListener('resize', place);
    window.addEventListener('scroll', place, true);
    const menu = menuRef.current;
    const observer = typeof ResizeObserver === 'undefined' || !menu ? null : new ResizeObserver(place);
    if (observer && menu) observer.observe(menu);
    return () => {
      window.removeEventListener('resize', place);
      window.removeEventListener('scroll', place, true);
      observer?.disconnect();
    };
  }, [open, place]);

  // A press outside the menu and the trigger, or Escape elsewhere, closes it without moving the focus.
  useOutsideClose(open, close, menuRef, triggerRef);

  const choose = (option: SelectOption<V>) => {
    onChange(option.value);
    closeAndReturn();
  };

  return (
    <>
      <button
        ref={triggerRef}
        type="button"
        className="vb-model-trigger"
        aria-label={`${label}: ${currentLabel}`}
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        disabled={disabled}
        onClick={() => setOpen((was) => !was)}
        onKeyDown={(event) => opensOnArrows(event, () => setOpen(true))}
      >
        <span className="vb-model-label">{triggerContent ?? currentLabel}</span>
        <ChevronDown size={14} className={open ? 'vb-model-chevron vb-open' : 'vb-model-chevron'} aria-hidden />
      </button>
      <Portal alvo={() => triggerRef.current?.closest('dialog') ?? null}>
        {open && (
          <div
            ref={menuRef}
            id={menuId}
            role="listbox"
            aria-label={label}
            className={menuClassName ? `vb-select-menu ${menuClassName}` : 'vb-select-menu'}
            style={{
              left: placement.left,
              top: placement.top,
              width: placement.width,
              maxHeight: placement.maxHeight,
            }}
          >
            <div className="vb-select-menu-label">{label}</div>
            {options.map((option) => {
              const selected = option.value === value;
              return (
                <button
                  key={option.value}
                  type="button"
                  role="option"
                  aria-selected={selected}
                  tabIndex={-1}
                  className="vb-select-option"
                  data-label={option.label}
                  onClick={() => choose(option)}
                >
                  <strong>{option.label}</strong>
                  {option.description && <small>{option.description}</small>}
                  {selected && (
                    <span className="vb-select-check">
                      <Check size={16} aria-hidden />
                    </span>
                  )}
                </button>
              );
            })}
          </div>
        )}
      </Portal>
    </>
  );
}
