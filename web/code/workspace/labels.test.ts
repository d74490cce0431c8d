import { describe, expect, it } from 'vitest';
import { readCodePreferences, saveCodePreferences } from '../preferences';
import { relativeTime, sessionTitle, stepLabel, titleFromText } from './labels';
import { adoptUnownedFolders, readCollapsedFolders, readRecentFolders, touchRecentFolder } from './recents';

describe('code preferences', () => {
  it.each([
    [null, 'ruvel', 'medium'],
    ['{"brand":"lirvo","effort":"max"}', 'lirvo', 'max'],
    ['{"brand":"ZELTO","effort":"high"}', 'ruvel', 'high'],
    ['{"brand":"zelto","effort":"Low"}', 'zelto', 'medium'],
    ['não é json', 'ruvel', 'medium'],
    ['["zelto"]', 'ruvel', 'medium'],
  ])('reads %j as %s and %s', (stored, brand, effort) => {
    if (stored !== null) localStorage.setItem('vebochat.code-preferences', stored);
    expect(readCodePreferences()).toEqual({ brand, effort });
  });

  it('answers false and keeps the stored value when storage refuses the write', () => {
    saveCodePreferences({ brand: 'lirvo', effort: 'low' });
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = () => {
      throw new DOMException('cheio', 'QuotaExceededError');
    };
    try {
      expect(saveCodePreferences({ brand: 'zelto', effort: 'max' })).toBe(false);
    } finally {
      Storage.prototype.setItem = setItem;
    }
    expect(readCodePreferences()).toEqual({ brand: 'lirvo', effort: 'low' });
  });
});

describe('names and times', () => {
  it('makes a session title from a long request, cut at a blank', () => {
    expect(titleFromText('# Corrige  o *botão*')).toBe('Corrige o botão');
    const long = 'Analisa este projeto e identifica os problemas mais importantes antes de editar';
    expect(titleFromText(long)).toBe('Analisa este projeto e identifica os problemas mais…');
    expect(titleFromText('x'.repeat(70))).toBe(`${'x'.repeat(60)}…`);
  });

  it.each([
    [{ title: 'loja', cwd: '/p/loja/', at: Date.UTC(2026, 0, 9) }, 'Sessão de 9 de janeiro'],
    [{ title: '', cwd: '/p/loja', at: 0 }, 'Sessão sem título'],
    [{ title: '**Novo** tema', cwd: '/p/loja', at: 1 }, 'Novo tema'],
  ])('shows the session %j as %j', (session, shown) => {
    expect(sessionTitle(session)).toBe(shown);
  });

  it.each([
    [30_000, 'agora mesmo'],
    [90 * 60_000, 'há 1 h'],
    [5 * 60_000, 'há 5 min'],
    [3 * 86_400_000, 'há 3 d'],
    [10 * 86_400_000, 'há 1 sem'],
    [-5000, 'agora mesmo'],
  ])('writes %d ms ago as %j', (ago, text) => {
    const now = 1_800_000_000_000;
    expect(relativeTime(now - ago, now)).toBe(text);
  });

  it('labels the steps of tool calls', () => {
    expect(stepLabel('grep', { pattern: 'TODO' })).toBe('grep "TODO"');
    expect(stepLabel('spawn_agents', { agents: [{}, {}] })).toBe('⇶ 2 agentes em paralelo');
    expect(stepLabel('spawn_agents', { agents: 'x' })).toBe('⇶ 0 agentes em paralelo');
    expect(stepLabel('task', { prompt: 'p'.repeat(50) })).toBe(`subagente: ${'p'.repeat(40)}`);
    expect(stepLabel('read_file', {})).toBe('ler ');
    expect(stepLabel('outra', {})).toBe('outra');
  });
});

describe('recent folders', () => {
  it('keeps eight, newest first, and moves a touched folder to the front', () => {
    for (let k = 1; k <= 9; k++) touchRecentFolder('ana@x.pt', `/p/${k}`, k);
    expect(readRecentFolders('ana@x.pt').map((r) => r.path)).toEqual(['/p/9', '/p/8', '/p/7', '/p/6', '/p/5', '/p/4', '/p/3', '/p/2']);
    touchRecentFolder('ana@x.pt', '/p/5', 20);
    const list = readRecentFolders('ana@x.pt');
    expect(list.map((r) => r.path)).toEqual(['/p/5', '/p/9', '/p/8', '/p/7', '/p/6', '/p/4', '/p/3', '/p/2']);
    expect(list[0]).toEqual({ path: '/p/5', name: '5', at: 20 });
  });

  it('reads only usable entries', () => {
    localStorage.setItem('vebocode.recents.ana@x.pt', JSON.stringify([{ path: ' ' }, { path: '/a/b', name: '', at: 'x' }, 7]));
    expect(readRecentFolders('ana@x.pt')).toEqual([{ path: '/a/b', name: 'b', at: 0 }]);
  });

  it('are kept per account; the lists kept before that go to the first account only', () => {
    localStorage.setItem('vebocode.recents', JSON.stringify([{ path: '/p/antiga', name: 'antiga', at: 1 }]));
    localStorage.setItem('vebocode.projetos-recolhidos', JSON.stringify(['/p/antiga']));
    adoptUnownedFolders('ana@x.pt');
    adoptUnownedFolders('bruno@x.pt');
    expect(readRecentFolders('ana@x.pt').map((r) => r.path)).toEqual(['/p/antiga']);
    expect([...readCollapsedFolders('ana@x.pt')]).toEqual(['/p/antiga']);
    expect(readRecentFolders('bruno@x.pt')).toEqual([]);
    expect(readCollapsedFolders('bruno@x.pt').size).toBe(0);
    touchRecentFolder('bruno@x.pt', '/p/dele');
    expect(readRecentFolders('ana@x.pt').map((r) => r.path)).toEqual(['/p/antiga']);
    expect(localStorage.getItem('vebocode.recents')).toBeNull();
  });
});
