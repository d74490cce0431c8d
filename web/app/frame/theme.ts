import { desktopNative } from '../native';
import { keepValue, readKept } from '../storage/kept-values';

export type ThemeChoice = 'light' | 'dark' | 'system';

export const themeStorageKey = 'vebochat.desktop-theme';

export function readTheme(): ThemeChoice {
  const stored = readKept(themeStorageKey);
  return stored === 'light' || stored === 'dark' ? stored : 'system';
}

// Puts the choice on the document at once, stores it, and tells the native window; a failure of
// storage (told once) or of the native calls changes nothing the user sees.
export function applyTheme(choice: ThemeChoice): void {
  const root = document.documentElement;
  if (choice === 'system') root.removeAttribute('data-theme');
  else root.setAttribute('data-theme', choice);
  const kept = choice === 'system' ? null : choice;
  if (readKept(themeStorageKey) !== kept) keepValue(themeStorageKey, kept);
  desktopNative
    .setAppTheme(choice === 'system' ? null : choice)
    .then(() => desktopNative.syncWindowChrome())
    .catch(() => {});
}
