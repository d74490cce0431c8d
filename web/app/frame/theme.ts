import { NativeCommandError } from '../bridge';
import { desktopNative } from '../native';
import { keepValue, readKept } from '../storage/kept-values';
import { reportNativeWriteFailure } from '../storage/storage-notices';

export type ThemeChoice = 'light' | 'dark' | 'system';

export const themeStorageKey = 'vebochat.desktop-theme';

export function readTheme(): ThemeChoice {
  const stored = readKept(themeStorageKey);
  return stored === 'light' || stored === 'dark' ? stored : 'system';
}

// Puts the choice on the document at once, stores it, and tells the native window; a failure of
// storage (told once) or of the native calls changes nothing the user sees. When the user chose
// (`fromUser`), a choice the native side could not keep for the next start is said in its words,
// unless storage failing was said already (one notice, not two stacked).
export function applyTheme(choice: ThemeChoice, fromUser = false): void {
  const root = document.documentElement;
  if (choice === 'system') root.removeAttribute('data-theme');
  else root.setAttribute('data-theme', choice);
  const kept = choice === 'system' ? null : choice;
  if (readKept(themeStorageKey) !== kept) keepValue(themeStorageKey, kept);
  desktopNative.setAppTheme(choice === 'system' ? null : choice).then(
    () => desktopNative.syncWindowChrome().catch(() => {}),
    (error: unknown) => {
      if (fromUser && error instanceof NativeCommandError && error.message !== '') reportNativeWriteFailure(error.message);
    },
  );
}
