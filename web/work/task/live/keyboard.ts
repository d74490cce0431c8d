// What a key press on the live view's keyboard capture becomes: a key sent by name, a shortcut
// kept or left alone, or nothing, so that the text area's own input carries the rest as text.
import type { LiveInput } from './live-records';

export interface KeyPress {
  key: string;
  keyCode?: number;
  isComposing?: boolean;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

export type KeyDecision =
  // Sent to the browser; the press's default is prevented.
  | { kind: 'send'; event: LiveInput }
  // Shift+Escape: the keyboard lets go of the focus.
  | { kind: 'release' }
  // Not sent: left to the text area (its input is sent as text) or to the page.
  | { kind: 'pass' };

export const specialKeys: ReadonlySet<string> = new Set([
  'Enter',
  'Backspace',
  'Tab',
  'Escape',
  'Delete',
  'ArrowUp',
  'ArrowDown',
  'ArrowLeft',
  'ArrowRight',
  'Home',
  'End',
  'PageUp',
  'PageDown',
]);

// Select all, undo and redo reach the site; every other shortcut stays with the application.
const keptShortcuts = new Set(['a', 'z', 'y']);

export const textPieceLength = 1_000;
export const textLimit = 4_000;

const pass: KeyDecision = { kind: 'pass' };

export function keyDecisionOf(press: KeyPress): KeyDecision {
  if (press.isComposing || press.key === 'Dead' || press.key === 'Process' || press.keyCode === 229) return pass;
  if (press.key === 'Escape' && press.shiftKey) return { kind: 'release' };
  if (press.ctrlKey || press.metaKey) {
    const letter = press.key.toLowerCase();
    if (!keptShortcuts.has(letter)) return pass;
    return { kind: 'send', event: { t: 'tecla', tecla: letter, mods: { ctrl: press.ctrlKey, meta: press.metaKey, shift: press.shiftKey } } };
  }
  if (specialKeys.has(press.key)) {
    const mods = press.shiftKey || press.altKey ? { mods: { shift: press.shiftKey, alt: press.altKey } } : {};
    return { kind: 'send', event: { t: 'tecla', tecla: press.key, ...mods } };
  }
  if (press.key.length === 1 && press.key >= ' ' && press.key <= '~') return { kind: 'send', event: { t: 'tecla', tecla: press.key } };
  return pass;
}

// Where a text may be cut at `max` UTF-16 units without splitting a character in two.
function cutPoint(text: string, max: number): number {
  if (text.length <= max) return text.length;
  const code = text.charCodeAt(max - 1);
  return code >= 0xd800 && code <= 0xdbff ? max - 1 : max;
}

// Text for the site in pieces of at most 1,000 characters, from at most the first 4,000.
export function textInputsOf(text: string): LiveInput[] {
  let rest = text.slice(0, cutPoint(text, textLimit));
  const pieces: LiveInput[] = [];
  while (rest !== '') {
    const end = cutPoint(rest, textPieceLength);
    pieces.push({ t: 'texto', texto: rest.slice(0, end) });
    rest = rest.slice(end);
  }
  return pieces;
}
