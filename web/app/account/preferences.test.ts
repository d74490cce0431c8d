import { describe, expect, it, vi } from 'vitest';
import {
  displayPreferencesKey,
  isSendKey,
  readDisplayPreferences,
  setDisplayPreferences,
  subscribeDisplayPreferences,
} from './display-preferences';
import { connectorCategoryLabel, filterConnectors, resolveSettingsSection, settingsSectionsFor } from './settings-model';

describe('display preferences', () => {
  it('read each wrong field as its default and keep the others', () => {
    localStorage.setItem(displayPreferencesKey, JSON.stringify({ font: 3, textSize: 'huge', sendShortcut: 'modifier', reduceMotion: 'true' }));
    expect(readDisplayPreferences()).toEqual({ font: 'system', textSize: 'normal', sendShortcut: 'modifier', reduceMotion: false });
    localStorage.setItem(displayPreferencesKey, '{not json');
    expect(readDisplayPreferences()).toEqual({ font: 'system', textSize: 'normal', sendShortcut: 'enter', reduceMotion: false });
  });

  it('give the same record object while storage is unchanged', () => {
    localStorage.setItem(displayPreferencesKey, JSON.stringify({ font: 'serif' }));
    expect(readDisplayPreferences()).toBe(readDisplayPreferences());
  });

  it('merge a change, apply it to the root and tell subscribers, also for a change from another window', () => {
    localStorage.setItem(displayPreferencesKey, JSON.stringify({ font: 'mono', textSize: 'large', reduceMotion: true }));
    const listener = vi.fn();
    const stop = subscribeDisplayPreferences(listener);
    const root = document.documentElement;
    expect(root.getAttribute('data-chat-font')).toBe('mono');
    setDisplayPreferences({ sendShortcut: 'modifier' });
    expect(JSON.parse(localStorage.getItem(displayPreferencesKey)!)).toEqual({
      font: 'mono',
      textSize: 'large',
      sendShortcut: 'modifier',
      reduceMotion: true,
    });
    expect(listener).toHaveBeenCalledTimes(1);
    localStorage.setItem(displayPreferencesKey, JSON.stringify({ textSize: 'small' }));
    window.dispatchEvent(new StorageEvent('storage', { key: displayPreferencesKey }));
    expect(listener).toHaveBeenCalledTimes(2);
    expect([root.getAttribute('data-chat-size'), root.getAttribute('data-reduce-motion')]).toEqual(['small', 'false']);
    stop();
  });

  it('leave everything in force when storing fails', () => {
    const listener = vi.fn();
    const stop = subscribeDisplayPreferences(listener);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    setDisplayPreferences({ font: 'serif' });
    expect(listener).not.toHaveBeenCalled();
    expect(readDisplayPreferences().font).toBe('system');
    stop();
  });

  const key = (over: Partial<{ key: string; shiftKey: boolean; ctrlKey: boolean; metaKey: boolean; isComposing: boolean }>) => ({
    key: 'Enter',
    shiftKey: false,
    ctrlKey: false,
    metaKey: false,
    isComposing: false,
    ...over,
  });
  it.each([
    ['Enter', key({}), 'enter', true],
    ['Shift+Enter', key({ shiftKey: true }), 'enter', false],
    ['Enter while composing', key({ isComposing: true }), 'enter', false],
    ['Enter', key({}), 'modifier', false],
    ['Control+Enter', key({ ctrlKey: true }), 'modifier', true],
    ['Command+Enter', key({ metaKey: true }), 'enter', true],
    ['Control+Shift+Enter', key({ ctrlKey: true, shiftKey: true }), 'modifier', false],
    ['a', key({ key: 'a' }), 'enter', false],
  ] as const)('%s with the "%s" shortcut sends: %s', (_name, event, shortcut, sends) => {
    expect(isSendKey(event, shortcut)).toBe(sends);
  });
});

describe('the settings model', () => {
  it('keeps 12 sections on the desktop, and only the phone alerts of the notifications', () => {
    const sections = settingsSectionsFor('desktop');
    expect(sections.map((s) => s.id)).toEqual([
      'general', 'personalization', 'appearance', 'notifications', 'mcp', 'vebowork',
      'account', 'seguranca', 'usage', 'data', 'about', 'app',
    ]);
    expect(sections.find((s) => s.id === 'notifications')!.itens.map((i) => i.id)).toEqual(['vebowork']);
    expect(sections.find((s) => s.id === 'app')!.itens.map((i) => i.id)).toEqual(['vebo-code', 'atalhos', 'atualizacoes', 'janela']);
    expect(settingsSectionsFor('ios').find((s) => s.id === 'app')!.itens.map((i) => i.id)).toEqual(['vibracao', 'voz', 'atividades']);
  });

  it.each([
    ['aparencia', 'appearance'],
    ['seguranca', 'seguranca'],
    ['ligacoes', 'mcp'],
    ['help', 'about'],
    ['nada', 'general'],
    [null, 'general'],
    ['toString', 'general'],
  ])('resolves the alias %j to %s', (alias, id) => {
    expect(resolveSettingsSection(alias)).toBe(id);
  });

  it('labels connector categories and filters the catalogue by folded words, category and kind', () => {
    expect(connectorCategoryLabel('xyz')).toBe('Outros');
    const items = [
      { titulo: 'GitHub', descricao: 'Repositórios', dominio: 'github.com', categoria: 'programacao', autenticacao: 'oauth' },
      { titulo: 'Programação', descricao: 'Hub de cursos', categoria: 'conhecimento', autenticacao: 'chave' },
      { titulo: 'Git', descricao: 'Versões', categoria: 'programacao', autenticacao: 'chave' },
    ];
    expect(filterConnectors(items, { texto: 'Programacao' }).map((i) => i.titulo)).toEqual(['Programação']);
    expect(filterConnectors(items, { texto: ' git  hub ' }).map((i) => i.titulo)).toEqual(['GitHub']);
    expect(filterConnectors(items, { categoria: 'programacao', autenticacao: 'chave' }).map((i) => i.titulo)).toEqual(['Git']);
    expect(filterConnectors(items, {})).toHaveLength(3);
  });
});
