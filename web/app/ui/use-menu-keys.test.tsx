import { act, fireEvent, render, screen } from '@testing-library/react';
import { useCallback, useRef, useState } from 'react';
import { describe, expect, it } from 'vitest';
import { useMenuKeys } from './use-menu-keys';
import { useOutsideClose } from './use-outside-close';

// A menu opened from a button it does not know, as the column's row menus are.
function Menu({ tabStays = false }: { tabStays?: boolean }) {
  const [open, setOpen] = useState(false);
  const menu = useRef<HTMLDivElement>(null);
  const opener = useRef<HTMLButtonElement>(null);
  const close = useCallback(() => setOpen(false), []);
  useOutsideClose(open, close, menu, opener);
  useMenuKeys(open, menu, { items: '[role="menuitem"]', close, tabStays, focusOnOpen: true });
  return (
    <>
      <button ref={opener} onClick={() => setOpen((was) => !was)}>
        abrir
      </button>
      {open && (
        <div ref={menu} role="menu">
          {['um', 'dois', 'três'].map((label) => (
            <button key={label} role="menuitem">
              {label}
            </button>
          ))}
        </div>
      )}
    </>
  );
}

function openMenu() {
  const opener = screen.getByText('abrir');
  opener.focus();
  fireEvent.click(opener);
  return { opener, menu: screen.getByRole('menu') };
}

const press = (target: Element, key: string) => act(() => void fireEvent.keyDown(target, { key }));

describe('useMenuKeys', () => {
  it('takes the focus, walks the entries and gives the focus back to where it was on Escape', () => {
    render(<Menu />);
    const { opener, menu } = openMenu();
    expect(document.activeElement?.textContent).toBe('um');
    press(menu, 'End');
    press(menu, 'ArrowDown');
    expect(document.activeElement?.textContent).toBe('um');
    press(menu, 'ArrowUp');
    expect(document.activeElement?.textContent).toBe('três');
    press(menu, 'Escape');
    expect(screen.queryByRole('menu')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it.each([
    ['closes a menu', false, false],
    ['leaves a panel open', true, true],
  ])('Tab %s', (_name, tabStays, stillOpen) => {
    render(<Menu tabStays={tabStays} />);
    const { menu } = openMenu();
    press(menu, 'Tab');
    expect(screen.queryByRole('menu') !== null).toBe(stillOpen);
  });

  it('stays open for a press on its opener, which toggles it', () => {
    render(<Menu />);
    const { opener } = openMenu();
    fireEvent.mouseDown(opener);
    expect(screen.queryByRole('menu')).not.toBeNull();
    fireEvent.click(opener);
    expect(screen.queryByRole('menu')).toBeNull();
  });
});
