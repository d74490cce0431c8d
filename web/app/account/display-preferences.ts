import { useSyncExternalStore } from 'react';
import { keepJson, readKept, readKeptJson } from '../storage/kept-values';

// How chat text looks and how the composer sends on this computer, shared live by every reader
// in this window and in other windows of the same origin.

export interface DisplayPreferences {
  font: 'system' | 'serif' | 'mono';
  textSize: 'small' | 'normal' | 'large';
  sendShortcut: 'enter' | 'modifier';
  reduceMotion: boolean;
}

export const displayPreferencesKey = 'vebochat.display-preferences';
export const displayPreferencesEvent = 'vebochat:display-preferences';

export const defaultDisplayPreferences: DisplayPreferences = Object.freeze({
  font: 'system',
  textSize: 'normal',
  sendShortcut: 'enter',
  reduceMotion: false,
});

// The last raw text read and the record made from it: an unchanged store gives the same object.
let cache: { raw: string | null; record: DisplayPreferences } | null = null;

function fromStored(value: unknown): DisplayPreferences {
  const stored = (value && typeof value === 'object' ? value : {}) as Record<string, unknown>;
  return {
    font: stored.font === 'serif' || stored.font === 'mono' ? stored.font : 'system',
    textSize: stored.textSize === 'small' || stored.textSize === 'large' ? stored.textSize : 'normal',
    sendShortcut: stored.sendShortcut === 'modifier' ? 'modifier' : 'enter',
    reduceMotion: stored.reduceMotion === true,
  };
}

export function readDisplayPreferences(): DisplayPreferences {
  if (typeof window === 'undefined' || typeof document === 'undefined') return defaultDisplayPreferences;
  const raw = readKept(displayPreferencesKey);
  if (cache && cache.raw === raw) return cache.record;
  const read = readKeptJson(displayPreferencesKey);
  // A damaged value was set aside, and the key holds nothing now.
  cache = { raw: read.state === 'read' ? raw : null, record: read.state === 'read' ? fromStored(read.value) : defaultDisplayPreferences };
  return cache.record;
}

export function applyDisplayPreferences(): void {
  if (typeof document === 'undefined') return;
  const { font, textSize, reduceMotion } = readDisplayPreferences();
  const root = document.documentElement;
  root.setAttribute('data-chat-font', font);
  root.setAttribute('data-chat-size', textSize);
  root.setAttribute('data-reduce-motion', reduceMotion ? 'true' : 'false');
}

export function setDisplayPreferences(patch: Partial<DisplayPreferences>): void {
  const merged = { ...readDisplayPreferences(), ...patch };
  if (!keepJson(displayPreferencesKey, merged)) return;
  applyDisplayPreferences();
  window.dispatchEvent(new Event(displayPreferencesEvent));
}

export function subscribeDisplayPreferences(listener: () => void): () => void {
  const onChange = () => {
    applyDisplayPreferences();
    listener();
  };
  window.addEventListener(displayPreferencesEvent, onChange);
  window.addEventListener('storage', onChange);
  applyDisplayPreferences();
  return () => {
    window.removeEventListener(displayPreferencesEvent, onChange);
    window.removeEventListener('storage', onChange);
  };
}

export function useDisplayPreferences(): DisplayPreferences {
  return useSyncExternalStore(subscribeDisplayPreferences, readDisplayPreferences, () => defaultDisplayPreferences);
}

interface SendKeyEvent {
  key: string;
  shiftKey: boolean;
  metaKey: boolean;
  ctrlKey: boolean;
  isComposing?: boolean;
  keyCode?: number;
  nativeEvent?: { isComposing?: boolean };
}

// Shift+Enter always breaks the line; an input method's Enter never sends.
export function isSendKey(event: SendKeyEvent, sendShortcut: DisplayPreferences['sendShortcut']): boolean {
  if (event.key !== 'Enter' || event.shiftKey) return false;
  if (event.isComposing || event.nativeEvent?.isComposing || event.keyCode === 229) return false;
  return sendShortcut === 'enter' || event.metaKey || event.ctrlKey;
}

export function prefersReducedMotion(): boolean {
  if (typeof window === 'undefined' || typeof document === 'undefined') return true;
  if (document.documentElement.getAttribute('data-reduce-motion') === 'true') return true;
  return window.matchMedia?.('(prefers-reduced-motion: reduce)').matches ?? false;
}
