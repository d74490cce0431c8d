import { describe, expect, it } from 'vitest';
import { shortcutKeys } from './platform';

describe('shortcut marks', () => {
  it.each([
    ['⌘K', 'Ctrl+K'],
    ['⇧⌘O', 'Ctrl+Shift+O'],
    ['⌘⇧O', 'Ctrl+Shift+O'],
    ['⌘↵', 'Ctrl+Enter'],
    ['⌘.', 'Ctrl+.'],
    ['⌘/', 'Ctrl+/'],
    ['Esc', 'Esc'],
  ])('%s reads %s off the Mac, and stays as it is on one', (mac, elsewhere) => {
    for (const platform of ['Linux x86_64', 'Linux aarch64', '']) expect(shortcutKeys(mac, platform)).toBe(elsewhere);
    for (const platform of ['MacIntel', 'iPad']) expect(shortcutKeys(mac, platform)).toBe(mac);
  });
});
