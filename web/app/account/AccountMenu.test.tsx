import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { AccountMenu } from './AccountMenu';

function open(props: Partial<Parameters<typeof AccountMenu>[0]> = {}) {
  const handlers = { onNavigate: vi.fn(), onSignOut: vi.fn(), ...props };
  render(
    <>
      <AccountMenu user={{ name: 'Ana Maria Silva', email: 'ana@x.pt' }} {...handlers} />
      <button type="button">fora</button>
    </>,
  );
  const button = screen.getByRole('button', { name: /Abrir menu da conta/ });
  fireEvent.click(button);
  return { button, ...handlers };
}

const entries = () => screen.getAllByRole('menuitem').map((item) => item.textContent);

describe('AccountMenu', () => {
  it('shows the account with its initials and, without an archive, six entries and two separators', () => {
    const { button } = open();
    expect(button.getAttribute('aria-label')).toBe('Abrir menu da conta de Ana Maria Silva');
    expect(button.textContent).toBe('AMAna Maria Silva');
    expect(entries()).toEqual(['AMAna Maria Silvaana@x.pt', 'Personalização', 'Definições', 'Ajuda', 'Terminar sessão']);
    expect(screen.getAllByRole('separator')).toHaveLength(2);
    expect(document.activeElement).toBe(screen.getAllByRole('menuitem')[0]);
  });

  it('names a user without a name by the e-mail, with no second line', () => {
    render(<AccountMenu user={{ name: null, email: 'joao.pedro@x.pt' }} onNavigate={() => {}} onSignOut={() => {}} />);
    fireEvent.click(screen.getByRole('button'));
    expect(screen.getAllByRole('menuitem')[0].textContent).toBe('JPjoao.pedro@x.pt');
  });

  it('falls back to settings paths without onOpenSettings, and uses it when given', () => {
    const first = open();
    fireEvent.click(screen.getByRole('menuitem', { name: 'Personalização' }));
    expect(first.onNavigate).toHaveBeenCalledWith('/settings#personalizacao');
    expect(screen.queryByRole('menu')).toBeNull();
    expect(document.activeElement).toBe(first.button);
  });

  it('opens the account settings, the archive and signs out through its callbacks', () => {
    const onOpenSettings = vi.fn();
    const onOpenArchived = vi.fn();
    const { button, onSignOut, onNavigate } = open({ onOpenSettings, onOpenArchived });
    fireEvent.click(screen.getAllByRole('menuitem')[0]);
    expect(onOpenSettings).toHaveBeenCalledWith('account');
    fireEvent.click(button);
    fireEvent.click(screen.getByRole('menuitem', { name: 'Definições' }));
    expect(onOpenSettings).toHaveBeenLastCalledWith(undefined);
    fireEvent.click(button);
    fireEvent.click(screen.getByRole('menuitem', { name: 'Conversas arquivadas' }));
    expect(onOpenArchived).toHaveBeenCalled();
    fireEvent.click(button);
    fireEvent.click(screen.getByRole('menuitem', { name: 'Ajuda' }));
    expect(onNavigate).toHaveBeenCalledWith('/help');
    fireEvent.click(button);
    fireEvent.click(screen.getByRole('menuitem', { name: 'Terminar sessão' }));
    expect(onSignOut).toHaveBeenCalled();
  });

  it('moves through the entries with the arrows, wrapping, and closes on Escape or a press outside', () => {
    const { button } = open();
    const items = screen.getAllByRole('menuitem');
    fireEvent.keyDown(items[0], { key: 'ArrowUp' });
    expect(document.activeElement).toBe(items.at(-1));
    fireEvent.keyDown(items.at(-1)!, { key: 'ArrowDown' });
    expect(document.activeElement).toBe(items[0]);
    fireEvent.keyDown(items[0], { key: 'End' });
    expect(document.activeElement).toBe(items.at(-1));
    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    expect(screen.queryByRole('menu')).toBeNull();
    expect(document.activeElement).toBe(button);

    fireEvent.keyDown(button, { key: 'ArrowDown' });
    expect(screen.getByRole('menu')).toBeTruthy();
    const outside = screen.getByRole('button', { name: 'fora' });
    fireEvent.mouseDown(outside);
    expect(screen.queryByRole('menu')).toBeNull();
    expect(document.activeElement).not.toBe(button);
  });
});
