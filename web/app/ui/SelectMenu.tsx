import { Check, ChevronDown } from 'lucide-react';
import { useCallback, useEffect, useId, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { Portal } from './Portal';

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

// The option that a typed character jumps to: the first, other than the focused one, whose label
// begins with it.
export function typeaheadTarget(labels: readonly string[], focused: number, char: string): number {
  const wanted = char.toLocaleLowerCase();
  return labels.findIndex((label, i) => i !== focused && label.toLocaleLowerCase().startsWith(wanted));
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
  const placedOnce = useRef(false);
  const menuId = useId();

  const current = options.find((option) => option.value === value);
  const currentLabel = current?.label ?? label;

  const close = useCallback((refocus: boolean) => {
    setOpen(false);
    if (refocus) triggerRef.current?.focus();
  }, []);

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

  // Placement on open, then focus on the selected option.
  useLayoutEffect(() => {
    if (!open) {
      placedOnce.current = false;
      return;
    }
    place();
    if (placedOnce.current) return;
    placedOnce.current = true;
    const menu = menuRef.current;
    if (!menu) return;
    const items = [...menu.querySelectorAll<HTMLElement>('[role="option"]')];
    const target = items.find((item) => item.getAttribute('aria-selected') === 'true') ?? items[0];
    target?.focus({ preventScroll: true });
    target?.scrollIntoView?.({ block: 'nearest' });
  }, [open, place]);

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

  // A press outside the menu and the trigger closes it without moving the focus.
  useEffect(() => {
    if (!open) return;
    const onMouseDown = (event: MouseEvent) => {
      const target = event.target as Node | null;
      if (target && (menuRef.current?.contains(target) || triggerRef.current?.contains(target))) return;
      close(false);
    };
    document.addEventListener('mousedown', onMouseDown);
    return () => document.removeEventListener('mousedown', onMouseDown);
  }, [open, close]);

  // Keys are taken natively on the menu, so that Escape never reaches an enclosing dialog.
  useEffect(() => {
    const menu = menuRef.current;
    if (!open || !menu) return;
    const onKeyDown = (event: KeyboardEvent) => {
      const items = [...menu.querySelectorAll<HTMLElement>('[role="option"]')];
      const index = items.indexOf(document.activeElement as HTMLElement);
      const move = (to: number) => {
        event.preventDefault();
        items[to]?.focus();
        items[to]?.scrollIntoView?.({ block: 'nearest' });
      };
      if (event.key === 'Escape') {
        event.preventDefault();
        event.stopPropagation();
        close(true);
      } else if (event.key === 'Tab') {
        close(true);
      } else if (event.key === 'ArrowDown') {
        move(index < 0 || index >= items.length - 1 ? 0 : index + 1);
      } else if (event.key === 'ArrowUp') {
        move(index <= 0 ? items.length - 1 : index - 1);
      } else if (event.key === 'Home') {
        move(0);
      } else if (event.key === 'End') {
        move(items.length - 1);
      } else if (event.key.length === 1 && event.key !== ' ' && !event.metaKey && !event.ctrlKey) {
        const labels = items.map((item) => item.dataset.label ?? '');
        const to = typeaheadTarget(labels, index, event.key);
        if (to >= 0) move(to);
      }
    };
    menu.addEventListener('keydown', onKeyDown);
    return () => menu.removeEventListener('keydown', onKeyDown);
  }, [open, close]);

  const choose = (option: SelectOption<V>) => {
    onChange(option.value);
    close(true);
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
        onKeyDown={(event) => {
          if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
            event.preventDefault();
            setOpen(true);
          }
        }}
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
