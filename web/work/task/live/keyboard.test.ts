import { describe, expect, it } from 'vitest';
import { keyDecisionOf, textInputsOf, type KeyPress } from './keyboard';

const press = (key: string, held: Partial<KeyPress> = {}): KeyPress => ({ key, ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, ...held });

describe('keyDecisionOf', () => {
  it.each([
    ['a letter goes as a key', press('a'), { kind: 'send', event: { t: 'tecla', tecla: 'a' } }],
    ['a blank goes as a key', press(' '), { kind: 'send', event: { t: 'tecla', tecla: ' ' } }],
    ['"ç" is left to the text area', press('ç'), { kind: 'pass' }],
    ['an emoji is left to the text area', press('😀'), { kind: 'pass' }],
    ['a named key that is not special is not sent', press('F5'), { kind: 'pass' }],
    ['Enter goes by name', press('Enter'), { kind: 'send', event: { t: 'tecla', tecla: 'Enter' } }],
    ['Shift+Tab carries its modifiers', press('Tab', { shiftKey: true }), { kind: 'send', event: { t: 'tecla', tecla: 'Tab', mods: { shift: true, alt: false } } }],
    ['Alt+ArrowLeft carries its modifiers', press('ArrowLeft', { altKey: true }), { kind: 'send', event: { t: 'tecla', tecla: 'ArrowLeft', mods: { shift: false, alt: true } } }],
    ['Command+Z is sent', press('z', { metaKey: true }), { kind: 'send', event: { t: 'tecla', tecla: 'z', mods: { ctrl: false, meta: true, shift: false } } }],
    ['Ctrl+Shift+Z is sent in lower case', press('Z', { ctrlKey: true, shiftKey: true }), { kind: 'send', event: { t: 'tecla', tecla: 'z', mods: { ctrl: true, meta: false, shift: true } } }],
    ['Ctrl+A is sent', press('a', { ctrlKey: true }), { kind: 'send', event: { t: 'tecla', tecla: 'a', mods: { ctrl: true, meta: false, shift: false } } }],
    ['Command+C is not sent', press('c', { metaKey: true }), { kind: 'pass' }],
    ['Ctrl+V is left to the paste', press('v', { ctrlKey: true }), { kind: 'pass' }],
    ['Shift+Escape lets go of the keyboard', press('Escape', { shiftKey: true }), { kind: 'release' }],
    ['Escape goes to the site', press('Escape'), { kind: 'send', event: { t: 'tecla', tecla: 'Escape' } }],
    ['a dead key is ignored', press('Dead'), { kind: 'pass' }],
    ['a key of an input method is ignored', press('Process'), { kind: 'pass' }],
    ['key code 229 is ignored', press('a', { keyCode: 229 }), { kind: 'pass' }],
    ['a key during composition is ignored', press('Enter', { isComposing: true }), { kind: 'pass' }],
  ])('%s', (_name, key, decision) => {
    expect(keyDecisionOf(key)).toEqual(decision);
  });
});

describe('textInputsOf', () => {
  it('sends a paste of 5,000 characters as four pieces of 1,000 and drops the rest', () => {
    const pasted = Array.from({ length: 5_000 }, (_, i) => String.fromCharCode(97 + (i % 26))).join('');
    const pieces = textInputsOf(pasted);
    expect(pieces.map((p) => (p.t === 'texto' ? p.texto.length : 0))).toEqual([1_000, 1_000, 1_000, 1_000]);
    expect(pieces.map((p) => (p.t === 'texto' ? p.texto : '')).join('')).toBe(pasted.slice(0, 4_000));
  });

  it('never cuts a character in two', () => {
    const pieces = textInputsOf(`${'a'.repeat(999)}😀b`);
    expect(pieces).toEqual([
      { t: 'texto', texto: 'a'.repeat(999) },
      { t: 'texto', texto: '😀b' },
    ]);
    expect(textInputsOf('')).toEqual([]);
  });
});
