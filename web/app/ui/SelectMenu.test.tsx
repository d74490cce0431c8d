// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { placeSelectMenu, SelectMenu, typeaheadTarget, type SelectOption } from './SelectMenu';

afterEach(cleanup);

describe('placeSelectMenu', () => {
  const tall = { width: 1000, height: 800 };
  it.each([
    // trigger near the bottom: little room below, more above → upwards
    { name: 'bottom', trigger: { left: 50, top: 700, bottom: 730 }, view: tall, prefer: false, up: true },
    { name: 'top', trigger: { left: 50, top: 40, bottom: 70 }, view: tall, prefer: false, up: false },
    // prefer above: enough room above (≥ min(240, below)) → upwards even with more below
    { name: 'prefer with room', trigger: { left: 50, top: 300, bottom: 330 }, view: tall, prefer: true, up: true },
    { name: 'prefer cramped', trigger: { left: 50, top: 100, bottom: 130 }, view: tall, prefer: true, up: false },
  ])('$name', ({ trigger, view, prefer, up }) => {
    const place = placeSelectMenu(trigger, view, 100, prefer);
    expect(place.top < trigger.top).toBe(up);
  });

  it('fits a narrow window and caps long lists at 380 pixels', () => {
    const narrow = placeSelectMenu({ left: 200, top: 10, bottom: 40 }, { width: 300, height: 900 }, 2000, false);
    expect(narrow).toMatchObject({ width: 276, left: 12, maxHeight: 380, top: 48 });
  });
});

describe('typeaheadTarget', () => {
  it('jumps to the first other option starting with the letter, in any case', () => {
    const labels = ['Sistema', 'Serif', 'Monoespaçada'];
    expect(typeaheadTarget(labels, 0, 's')).toBe(1);
    expect(typeaheadTarget(labels, 1, 'S')).toBe(0);
    expect(typeaheadTarget(labels, 0, 'x')).toBe(-1);
  });
});

const fonts: SelectOption[] = [
  { value: 'system', label: 'Sistema' },
  { value: 'serif', label: 'Serif', description: 'Com serifas' },
  { value: 'mono', label: 'Monoespaçada' },
];

function Harness({ initial = 'system', onChange = () => {} }: { initial?: string; onChange?: (v: string) => void }) {
  const [value, setValue] = useState(initial);
  return (
    <SelectMenu
      label="Letra"
      value={value}
      options={fonts}
      onChange={(v) => {
        onChange(v);
        setValue(v);
      }}
    />
  );
}

const key = (target: Element, k: string) => act(() => void fireEvent.keyDown(target, { key: k }));

describe('SelectMenu', () => {
  it('opens on an arrow key, focuses the selected option and moves through the options', () => {
    render(<Harness initial="serif" />);
    const trigger = screen.getByRole('button', { name: 'Letra: Serif' });
    key(trigger, 'ArrowDown');
    expect(trigger.getAttribute('aria-expanded')).toBe('true');
    expect(document.activeElement?.textContent).toContain('Serif');
    const menu = screen.getByRole('listbox');
    key(menu, 'ArrowDown');
    expect(document.activeElement?.textContent).toBe('Monoespaçada');
    key(menu, 'ArrowDown');
    expect(document.activeElement?.textContent).toBe('Sistema');
    key(menu, 'ArrowUp');
    expect(document.activeElement?.textContent).toBe('Monoespaçada');
    key(menu, 'Home');
    expect(document.activeElement?.textContent).toBe('Sistema');
    key(menu, 's');
    expect(document.activeElement?.textContent).toContain('Serif');
  });

  it('reports a choice, closes and gives the focus back to the trigger', () => {
    const onChange = vi.fn();
    render(<Harness onChange={onChange} />);
    fireEvent.click(screen.getByRole('button', { name: 'Letra: Sistema' }));
    fireEvent.click(screen.getByRole('option', { name: /Monoespaçada/ }));
    expect(onChange).toHaveBeenCalledWith('mono');
    const trigger = screen.getByRole('button', { name: 'Letra: Monoespaçada' });
    expect(trigger.getAttribute('aria-expanded')).toBe('false');
    expect(document.activeElement).toBe(trigger);
  });

  it('reads the label when the value matches no option and focuses the first option', () => {
    render(<Harness initial="nenhum" />);
    const trigger = screen.getByRole('button', { name: 'Letra: Letra' });
    fireEvent.click(trigger);
    expect(document.activeElement?.textContent).toBe('Sistema');
  });

  it('keeps Escape from an enclosing dialog and closes only the menu', () => {
    const dialogKeys = vi.fn();
    render(
      <dialog open onKeyDown={dialogKeys}>
        <Harness />
      </dialog>,
    );
    document.addEventListener('keydown', dialogKeys);
    const trigger = screen.getByRole('button', { name: 'Letra: Sistema' });
    fireEvent.click(trigger);
    const menu = screen.getByRole('listbox');
    expect(menu.closest('dialog')).not.toBeNull();
    key(menu, 'Escape');
    document.removeEventListener('keydown', dialogKeys);
    expect(dialogKeys).not.toHaveBeenCalled();
    expect(trigger.getAttribute('aria-expanded')).toBe('false');
    expect(document.activeElement).toBe(trigger);
  });

  it('closes on a press outside without moving the focus', () => {
    render(
      <>
        <Harness />
        <input aria-label="fora" />
      </>,
    );
    const trigger = screen.getByRole('button', { name: 'Letra: Sistema' });
    fireEvent.click(trigger);
    act(() => void fireEvent.mouseDown(screen.getByLabelText('fora')));
    expect(trigger.getAttribute('aria-expanded')).toBe('false');
    expect(document.activeElement?.textContent).toBe('Sistema');
  });
});
