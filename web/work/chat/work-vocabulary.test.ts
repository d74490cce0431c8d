import { describe, expect, it, vi } from 'vitest';
import { composerWorkStore } from './composer-work-store';
import { toggleConnector } from './connectors';
import { extractHttpsLinks } from './links';

describe('the work vocabulary of the composer', () => {
  it('finds https links as the renderer does', () => {
    expect(extractHttpsLinks('vê (HTTPS://a.pt/x). e HTTPS://a.pt/x, http://b.pt [https://c.pt]')).toEqual(['HTTPS://a.pt/x', 'https://c.pt']);
  });

  it('collapses a connector choice that holds every connected one back to null', () => {
    const list = [
      { id: 'a', ligado: true, nome: 'A' },
      { id: 'b', ligado: true, nome: 'B' },
      { id: 'c', ligado: false, nome: 'C' },
    ];
    expect(toggleConnector(list, null, 'a')).toEqual(['b']);
    expect(toggleConnector(list, ['b'], 'a')).toBeNull();
    expect(toggleConnector(list, ['b'], 'b')).toEqual([]);
  });

  it('publishes a session only when it changed, and changes the mode only of that session', () => {
    const listener = vi.fn();
    const stop = composerWorkStore.subscribe(listener);
    const summary = { conversationId: 'c1', sessionId: 's1', modo: 'manual' as const, ativa: true, pergunta: false };
    composerWorkStore.getState().publicar(summary);
    composerWorkStore.getState().publicar({ ...summary });
    composerWorkStore.getState().mudarModo('s2', 'automatico');
    expect(listener).toHaveBeenCalledTimes(1);
    composerWorkStore.getState().mudarModo('s1', 'automatico');
    expect(composerWorkStore.getState().atual?.modo).toBe('automatico');
    composerWorkStore.getState().porNoComposer('A');
    composerWorkStore.getState().porNoComposer('A');
    expect(composerWorkStore.getState().paraOComposer).toEqual({ texto: 'A', n: 2 });
    stop();
  });
});
