// Link addresses from message text: only web, mail and telephone schemes, or relative paths,
// may become links.

const allowedSchemes = new Set(['http', 'https', 'mailto', 'tel']);

// The address to put in a link, or null when none may be made. Control characters and blanks
// are removed first, so "java\tscript:" cannot slip past the scheme check.
export function safeHref(address: string): string | null {
  const cleaned = address.replace(/[\u0000-\u0020\u007f]/g, '');
  if (cleaned === '') return null;
  if (/^(?:\/|#|\.\/|\.\.\/)/.test(cleaned)) return cleaned;
  const scheme = /^([a-z][a-z0-9+.-]*):/i.exec(cleaned);
  if (scheme) return allowedSchemes.has(scheme[1].toLowerCase()) ? cleaned : null;
  return cleaned;
}

// The distinct "https://" addresses of a text, in order of first appearance.
export function httpsAddresses(text: string): string[] {
  const found = new Set<string>();
  for (const match of text.matchAll(/https:\/\/[^\s<>"']+/gi)) {
    const address = match[0].replace(/[.,;!?)\]]+$/, '');
    if (address.length > 'https://'.length) found.add(address);
  }
  return [...found];
}
