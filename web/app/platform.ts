import { insideDesktop } from './bridge';

export function isMacPlatform(): boolean {
  return typeof navigator !== 'undefined' && navigator.platform.includes('Mac');
}

// A keyboard shortcut written as on the Mac ("⌘K", "⇧⌘O", "⌘↵") as this system shows it: as it
// is on a Mac; elsewhere Control and Shift spelled out, in that order ("Ctrl+Shift+O"), and "↵"
// as "Enter".
export function shortcutKeys(
  macKeys: string,
  platform: string = typeof navigator === 'undefined' ? '' : navigator.platform,
): string {
  if (/Mac|iPhone|iPad/.test(platform)) return macKeys;
  const control = macKeys.includes('⌘') ? 'Ctrl+' : '';
  const shift = macKeys.includes('⇧') ? 'Shift+' : '';
  return control + shift + macKeys.replace(/[⌘⇧]/g, '').replace('↵', 'Enter');
}

// The document classes the style sheet keys its palettes and backgrounds to.
export function applyPlatformClasses(): void {
  if (!isMacPlatform()) return;
  const classes = document.documentElement.classList;
  classes.add('is-mac');
  if (insideDesktop()) classes.add('has-vibrancy');
}
