import { insideDesktop } from './bridge';

export function isMacPlatform(): boolean {
  return typeof navigator !== 'undefined' && navigator.platform.includes('Mac');
}

// The document classes the style sheet keys its palettes and backgrounds to.
export function applyPlatformClasses(): void {
  if (!isMacPlatform()) return;
  const classes = document.documentElement.classList;
  classes.add('is-mac');
  if (insideDesktop()) classes.add('has-vibrancy');
}
