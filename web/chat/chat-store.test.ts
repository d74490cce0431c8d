import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { ChatMessage } from '../app/message-types';
import { message as storedMessage } from '../test/messages-fixture';
import { chatStore } from './chat-store';

const message = (id: string, role: ChatMessage['role'] = 'user') => storedMessage({ id, role, text: id });

const initial = chatStore.getState();
beforeEach(() => chatStore.setState(initial, true));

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

describe('opening a thread', () => {
  const thread = Array.from({ length: 30 }, (_, i) => message(`m${i}`));
  const shown = () => {
    const { messages, shownFrom } = chatStore.getState();
    return messages.slice(shownFrom).map((m) => m.id);
  };

  it('is drawn newest first, a slice at a time, from one array never copied, and says when it is whole', () => {
    vi.useFakeTimers();
    const loaded = vi.fn();
    const arrays = new Set<unknown>();
    const unsubscribe = chatStore.subscribe((state) => arrays.add(state.messages));
    chatStore.getState().openThread('c1', thread, loaded);
    expect(shown()).toEqual(thread.slice(18).map((m) => m.id));
    vi.advanceTimersByTime(16);
    expect(shown()).toEqual(thread.slice(6).map((m) => m.id));
    vi.advanceTimersByTime(32);
    expect(shown()).toEqual(thread.map((m) => m.id));
    expect(loaded).toHaveBeenCalledTimes(1);
    expect([...arrays]).toEqual([thread]);
    unsubscribe();
  });

  it('goes on drawing when a message is sent meanwhile', () => {
    vi.useFakeTimers();
    const loaded = vi.fn();
    chatStore.getState().openThread('c1', thread, loaded);
    chatStore.getState().showPendingUser(message('novo'));
    vi.advanceTimersByTime(1000);
    expect(shown()).toEqual([...thread.map((m) => m.id), 'novo']);
    expect(loaded).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['another conversation replaces it', () => chatStore.getState().setThread('c2', [])],
    ['the opener stops it', (stop: () => void) => stop()],
  ])('adds nothing more once %s', (_, interrupt) => {
    vi.useFakeTimers();
    const loaded = vi.fn();
    const stop = chatStore.getState().openThread('c1', thread, loaded);
    interrupt(stop);
    const before = shown();
    vi.advanceTimersByTime(1000);
    expect(shown()).toEqual(before);
    expect(loaded).not.toHaveBeenCalled();
  });
});
