import { act, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it } from 'vitest';
import { ModalSheet } from './ModalSheet';

function Host(sheet: { title?: string; label?: string; head?: boolean }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button onClick={() => setOpen(true)}>abrir</button>
      <ModalSheet open={open} onClose={() => setOpen(false)} {...sheet}>
        <button>dentro</button>
      </ModalSheet>
    </>
  );
}

describe('ModalSheet', () => {
  it.each([
    ['its title', { title: 'Fontes' }, 'Fontes', ['Fechar', 'dentro']],
    ['its label over the title', { title: 'Geral', label: 'Definições' }, 'Definições', ['Fechar', 'dentro']],
    ['its label, without a head', { label: 'Pré-visualização', head: false }, 'Pré-visualização', ['dentro']],
  ])('is named by %s and holds the focus inside', (_name, sheet, name, buttons) => {
    render(<Host {...sheet} />);
    const opener = screen.getByText('abrir');
    opener.focus();
    fireEvent.click(opener);
    const dialog = screen.getByRole('dialog', { name });
    expect(dialog.getAttribute('aria-modal')).toBe('true');
    expect([...dialog.querySelectorAll('button')].map((b) => b.getAttribute('aria-label') ?? b.textContent)).toEqual(buttons);
    expect(dialog.contains(document.activeElement)).toBe(true);
  });

  it('closes on Escape, on a press on the veil but not inside, and gives the focus back', () => {
    render(<Host title="Fontes" />);
    const opener = screen.getByText('abrir');
    const reopen = () => {
      opener.focus();
      fireEvent.click(opener);
      return screen.getByRole('dialog');
    };
    const first = reopen();
    act(() => void fireEvent.keyDown(first, { key: 'Escape' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(opener);
    const dialog = reopen();
    fireEvent.mouseDown(screen.getByText('dentro'));
    expect(screen.queryByRole('dialog')).not.toBeNull();
    act(() => void fireEvent.mouseDown(dialog.parentElement!));
    expect(screen.queryByRole('dialog')).toBeNull();
    fireEvent.click(reopen().querySelector('.vb-modal-close')!);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('nested in a native dialog, draws in place and takes Escape from the dialog around it', () => {
    const heard: string[] = [];
    function Outer() {
      const [open, setOpen] = useState(true);
      return (
        <div role="group" aria-label="exterior" onKeyDown={(event) => heard.push(event.key)}>
          <ModalSheet open={open} nested title="Ligar" onClose={() => setOpen(false)}>
            <button>dentro</button>
          </ModalSheet>
        </div>
      );
    }
    render(<Outer />);
    const dialog = screen.getByRole('dialog', { name: 'Ligar' });
    expect(screen.getByRole('group', { name: 'exterior' }).contains(dialog)).toBe(true);
    act(() => void fireEvent.keyDown(screen.getByText('dentro'), { key: 'Escape' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(heard).toEqual([]);
  });
});
