import { fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it } from 'vitest';
import { TaskThumbnail } from './TaskThumbnail';
import { TaskViewerDialog } from './TaskViewerDialog';

function Viewer() {
  const [open, setOpen] = useState(false);
  return (
    <>
      <TaskThumbnail url="https://www.loja.example/carrinho/" estado="precisa" onOpen={() => setOpen(true)} />
      {open && (
        <TaskViewerDialog titulo="Browser da tarefa" url="https://www.loja.example/carrinho/" onClose={() => setOpen(false)}>
          <textarea aria-label="Teclado" onKeyDown={(event) => event.shiftKey && event.key === 'Escape' && event.preventDefault()} />
          <details>
            <summary>Mais</summary>
          </details>
          <button type="button" disabled>
            Parar
          </button>
        </TaskViewerDialog>
      )}
    </>
  );
}

describe('TaskViewerDialog', () => {
  it('opens from the thumbnail on its close button, keeps Tab inside, leaves a used Escape alone and gives the focus back', () => {
    render(<Viewer />);
    const thumbnail = screen.getByRole('button', { name: 'Abrir o browser da tarefa em ecrã inteiro (precisa de ti)' });
    expect(thumbnail.textContent).toBe('Precisa de tiloja.example/carrinho');
    thumbnail.focus();
    fireEvent.click(thumbnail);
    const dialog = screen.getByRole('dialog', { name: 'Browser da tarefa' });
    const close = screen.getByRole('button', { name: 'Fechar' });
    expect(document.activeElement).toBe(close);
    expect(dialog.textContent).toContain('loja.example/carrinho');

    // Tab goes round the enabled controls and summaries: Fechar, the keyboard, "Mais".
    fireEvent.keyDown(close, { key: 'Tab' });
    expect(document.activeElement).toBe(screen.getByLabelText('Teclado'));
    fireEvent.keyDown(document.activeElement!, { key: 'Tab' });
    expect(document.activeElement?.textContent).toBe('Mais');
    fireEvent.keyDown(document.activeElement!, { key: 'Tab' });
    expect(document.activeElement).toBe(close);
    fireEvent.keyDown(close, { key: 'Tab', shiftKey: true });
    expect(document.activeElement?.textContent).toBe('Mais');

    fireEvent.keyDown(screen.getByLabelText('Teclado'), { key: 'Escape', shiftKey: true });
    expect(screen.getByRole('dialog')).toBeTruthy();
    fireEvent.keyDown(screen.getByLabelText('Teclado'), { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(thumbnail);
  });

  it('stays open on a press beside it, where a drag off the live view may end', () => {
    const closed: string[] = [];
    render(<TaskViewerDialog titulo="Browser da tarefa" onClose={() => closed.push('fechado')} />);
    fireEvent.mouseDown(screen.getByRole('dialog').parentElement!);
    expect(closed).toEqual([]);
  });

  it.each([
    ['terminada', 'Ver o que o agente fez no browser, em ecrã inteiro', 'Ver o que o agente fez'],
    ['ao-vivo', 'Abrir o browser da tarefa em ecrã inteiro (ao vivo)', 'Browser ao vivo'],
    ['tu', 'Abrir o browser da tarefa em ecrã inteiro (estás a controlar)', 'Estás a controlar'],
  ] as const)('names a compact %s thumbnail', (estado, name, text) => {
    render(<TaskThumbnail estado={estado} onOpen={() => {}} />);
    expect(screen.getByRole('button', { name }).textContent).toBe(text);
  });
});
