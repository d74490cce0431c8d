// Addresses as the task views print them: short, without "www.", and links only to the web.

const withoutWww = (host: string) => host.replace(/^www\./i, '');

function parsed(url: string): URL | null {
  try {
    return new URL(url);
  } catch {
    return null;
  }
}

// The host without a leading "www."; for text that is no address, what follows "http(s)://" up to
// the first "/".
export function hostOf(url: string): string {
  const address = parsed(url);
  if (address) return withoutWww(address.host);
  return url.replace(/^https?:\/\//i, '').split('/')[0];
}

function cut(text: string, max: number): string {
  return text.length > max ? `${text.slice(0, Math.max(0, max - 1))}…` : text;
}

// Host and path in at most `max` characters, keeping the last path segment when the middle must go.
export function shortUrl(url: string, max = 38): string {
  const address = parsed(url);
  if (!address) return cut(url, max);
  const host = withoutWww(address.host);
  const path = address.pathname.replace(/\/+$/, '');
  if ((host + path).length <= max) return host + path;
  const segments = path.split('/').filter((segment) => segment !== '');
  const last = segments.at(-1);
  if (last === undefined) return cut(host, max);
  const kept = segments.length === 1 ? `${host}/${last}` : `${host}/…/${last}`;
  if (kept.length <= max) return kept;
  return `${host}/…/${last.slice(0, Math.max(4, max - host.length - 5))}…`;
}

// Only http and https addresses become links: anything else the service relays (javascript:,
// data:, file:) stays text.
export function isWebAddress(url: unknown): url is string {
  if (typeof url !== 'string') return false;
  const address = parsed(url);
  return !!address && (address.protocol === 'http:' || address.protocol === 'https:');
}
