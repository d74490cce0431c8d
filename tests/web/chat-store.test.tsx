import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { ChatMessage } from '../../web/app/message-types';
import { currentNotices, dismissNotice, toast, withRollback } from '../../web/app/ui/toast';
import { Toasts } from '../../web/app/ui/Toasts';
import { chatStore } from '../../web/chat/chat-store';
import { markReasoningResumed, reasoningBlockMemory, reasoningBlockState } from '../../web/render/reasoning-memory';
import { message as storedMessage } from '../../web/test/messages-fixture';

const message = (id: string, role: ChatMessage['role'] = 'user') => storedMessage({ id, role, text: id });

const initial = chatStore.getState();
beforeEach(() => {
  chatStore.setState(initial, true);
  for (const notice of currentNotices()) dismissNotice(notice.id);
});

describe('chatStore', () => {
  it('shows a pending user message once, then streams and finishes the reply', () => {
    const user = message('u1');
    const s = chatStore.getState();
    s.showPendingUser(user);
    s.showPendingUser(user);
    expect(chatStore.getState()).toMatchObject({ pending: true, messages: [user] });

    s.startStreaming('a1', user);
    s.setStreamingText('Olá');
    s.pedirParagem();
    expect(chatStore.getState()).toMatchObject({ pending: false, streamingId: 'a1', streamingText: 'Olá', stopping: true, messages: [user] });

    const reply = message('a1', 'assistant');
    s.finishStreaming(reply);
    expect(chatStore.getState()).toMatchObject({ messages: [user, reply], streamingId: null, streamingText: '', stopping: false });
  });

  it('asks to stop only while a reply streams or a request waits', () => {
    chatStore.getState().pedirParagem();
    expect(chatStore.getState().stopping).toBe(false);
  });

  it('keeps the streaming fields when a failure belongs to another reply', () => {
    const s = chatStore.getState();
    s.startStreaming('a2');
    s.setStreamingText('parcial');
    s.failStreaming('falhou', message('old', 'assistant'));
    expect(chatStore.getState()).toMatchObject({ streamingId: 'a2', streamingText: 'parcial', error: null });
    expect(chatStore.getState().messages.map((m) => m.id)).toEqual(['old']);

    s.failStreaming('Sem ligação.', undefined, 'offline');
    expect(chatStore.getState()).toMatchObject({ streamingId: null, streamingText: '', error: 'Sem ligação.', errorCode: 'offline' });
  });

  it('notifies once for a repeated status or start-up notice', () => {
    const listener = vi.fn();
    const unsubscribe = chatStore.subscribe(listener);
    const s = chatStore.getState();
    s.setStreamingStatus('A pensar…');
    s.setStreamingStatus('A pensar…');
    s.setStreamingArranque({ texto: 'A arrancar', inicio: 5 });
    s.setStreamingArranque({ texto: 'A arrancar', inicio: 5 });
    unsubscribe();
    expect(listener).toHaveBeenCalledTimes(2);
  });

  it('numbers every hand-back to the composer', () => {
    const s = chatStore.getState();
    s.devolverAoComposer('olá', []);
    const first = chatStore.getState().devolvida;
    s.devolverAoComposer('olá', []);
    const second = chatStore.getState().devolvida;
    expect(first?.texto).toBe(second?.texto);
    expect(second!.n).toBeGreaterThan(first!.n);
    s.limparDevolvida();
    expect(chatStore.getState().devolvida).toBeNull();
  });

  it('replaces the thread without touching the hand-back or the error code', () => {
    const s = chatStore.getState();
    s.failStreaming('x', undefined, 'rate_limited');
    s.devolverAoComposer('texto', []);
    s.startStreaming('a3');
    s.setThread('c2', [message('m')]);
    expect(chatStore.getState()).toMatchObject({ conversationId: 'c2', streamingId: null, error: null, errorCode: 'rate_limited' });
    expect(chatStore.getState().devolvida?.texto).toBe('texto');
  });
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

  it('closes a notice at once from its close button', () => {
    render(<Toasts />);
    act(() => toast.info('Copiado.'));
    fireEvent.click(screen.getByRole('button', { name: 'Fechar aviso' }));
    expect(document.querySelector('.vb-toast[data-a-sair]')?.textContent).toBe('Copiado.×');
  });
});

describe('reasoning block memory', () => {
  it('keeps 100 records, dropping the one stored first', () => {
    reasoningBlockMemory.clear();
    for (let i = 0; i < 101; i++) reasoningBlockState(`m${i}`, true);
    expect(reasoningBlockMemory.size).toBe(100);
    expect(reasoningBlockMemory.has('m0')).toBe(false);
    expect(reasoningBlockMemory.has('m100')).toBe(true);
  });

  it('stores only streaming blocks with a key, and marks resumed replies without a start', () => {
    reasoningBlockMemory.clear();
    expect(reasoningBlockState('done', false)).toEqual({ inicio: null, segundos: null, aberto: null });
    expect(reasoningBlockState(undefined, true).inicio).toEqual(expect.any(Number));
    expect(reasoningBlockMemory.size).toBe(0);
    markReasoningResumed('r');
    expect(reasoningBlockState('r', true)).toEqual({ inicio: null, segundos: null, aberto: null });
  });
});
