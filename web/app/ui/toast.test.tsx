import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { currentNotices, dismissNotice, toast, withRollback } from './toast';
import { Toasts } from './Toasts';

beforeEach(() => {
  for (const notice of currentNotices()) dismissNotice(notice.id);
});

describe('withRollback', () => {
  it('undoes the optimistic change and shows its notice when the request fails', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    render(<Toasts />);
    const undo = vi.fn();
    const failure = new Error('500');
    await act(() => withRollback(undo, () => Promise.reject(failure), 'Não foi possível mover a conversa.'));
    expect(undo).toHaveBeenCalledTimes(1);
    expect(screen.getByText('Não foi possível mover a conversa.')).toBeTruthy();
    expect(log).toHaveBeenCalledWith('[toast] Não foi possível mover a conversa.', failure);
  });

  it('keeps the change when the request succeeds', async () => {
    const undo = vi.fn();
    await withRollback(undo, () => Promise.resolve('ok'), 'nunca');
    expect(undo).not.toHaveBeenCalled();
  });
});

describe('Toasts', () => {
  it('lets an info notice go after 3.5 s and an error after 6 s, in id order while leaving', () => {
    vi.useFakeTimers();
    // The exit transition each notice waits for before it is dropped.
    vi.spyOn(window, 'getComputedStyle').mockReturnValue({
      transitionDuration: '0.16s, 0.18s',
      transitionDelay: '0s',
    } as CSSStyleDeclaration);
    render(<Toasts />);
    act(() => {
      toast.error('Erro grave.');
      toast.info('Guardado.');
    });
    const region = screen.getByRole('status');
    expect(region.className).toBe('vb-toasts');
    expect(region.getAttribute('aria-live')).toBe('polite');
    const texts = () => [...region.querySelectorAll('.vb-toast')].map((n) => n.textContent);
    expect(texts()).toEqual(['Erro grave.×', 'Guardado.×']);
    expect(region.querySelector('.vb-toast-error')?.textContent).toBe('Erro grave.×');

    act(() => vi.advanceTimersByTime(3500));
    const leaving = region.querySelector('[data-a-sair]');
    expect(leaving?.textContent).toBe('Guardado.×');
    expect(leaving?.hasAttribute('inert')).toBe(true);
    expect(texts()).toEqual(['Erro grave.×', 'Guardado.×']);

    act(() => vi.advanceTimersByTime(180));
    expect(texts()).toEqual(['Erro grave.×']);
    act(() => vi.advanceTimersByTime(6000 - 3500 - 180));
    act(() => vi.advanceTimersByTime(180));
    expect(screen.queryByRole('status')).toBeNull();
  });

  it('keeps a lasting notice until it is closed', () => {
    vi.useFakeTimers();
    render(<Toasts />);
    act(() => toast.lasting('O disco está cheio.'));
    act(() => vi.advanceTimersByTime(60_000));
    expect(document.querySelector('.vb-toast-error:not([data-a-sair])')?.textContent).toBe('O disco está cheio.×');
    fireEvent.click(screen.getByRole('button', { name: 'Fechar aviso' }));
    expect(document.querySelector('.vb-toast[data-a-sair]')?.textContent).toBe('O disco está cheio.×');
    vi.useRealTimers();
  });

  it('closes a notice at once from its close button', () => {
    render(<Toasts />);
    act(() => toast.info('Copiado.'));
    fireEvent.click(screen.getByRole('button', { name: 'Fechar aviso' }));
    expect(document.querySelector('.vb-toast[data-a-sair]')?.textContent).toBe('Copiado.×');
  });
});
