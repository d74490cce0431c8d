import { appVersion } from '../version';

export type PlatformId = 'macos' | 'windows' | 'linux' | 'desktop';

export function platformId(platform: string = typeof navigator === 'undefined' ? '' : navigator.platform): PlatformId {
  const text = platform.toLowerCase();
  if (text.includes('mac')) return 'macos';
  if (text.includes('win')) return 'windows';
  if (text.includes('linux')) return 'linux';
  return 'desktop';
}

// Only visible ASCII survives; a header value can carry nothing else safely.
function cleanPart(part: string): string {
  const cleaned = part.replace(/[^\x21-\x7e]+/g, '-').slice(0, 64);
  return cleaned === '' ? '?' : cleaned;
}

export function buildClientHeader(name: string, version: string, os: string): string {
  return `${cleanPart(name)}/${cleanPart(version)} (${cleanPart(os)})`;
}

// How this application names itself to the service on every request it makes.
export const clientHeaderValue = buildClientHeader('vebochat-desktop', appVersion, platformId());
