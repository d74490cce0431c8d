// A task's result is written from pages the agent read, so its links are shown for what they are:
// the real host beside every link, and doubtful addresses as plain code that cannot be followed.

// The address may hold one level of balanced parentheses, as markdown allows.
const markdownLink = String.raw`\[([^\]\n]{0,500})\]\((?:<([^<>\n]*)>|((?:[^\s()<>]|\([^\s()<>]*\))+))(?:\s+(?:"[^"\n]*"|'[^'\n]*'))?\)`;
const bareAddress = String.raw`(?<![(<\x60])https?:\/\/[^\s<>()\]\x60]+`;
const linkOrAddress = new RegExp(`${markdownLink}|${bareAddress}`, 'gi');
const domainName = /(?:[a-z0-9-]+\.)+[a-z]{2,}/gi;
const trailing = /[.,;:!?]+$/;

function parseWeb(address: string): URL | null {
  try {
    const url = new URL(address);
    return url.protocol === 'http:' || url.protocol === 'https:' ? url : null;
  } catch {
    return null;
  }
}

function doubtful(url: URL): boolean {
  const host = url.hostname;
  return url.protocol !== 'https:' || host.includes('xn--') || /^[\d.]+$/.test(host) || host.startsWith('[') || url.username !== '' || url.password !== '';
}

// The link's text names a site other than the one it leads to.
function namesAnotherSite(text: string, host: string): boolean {
  for (const [domain] of text.matchAll(domainName)) {
    const name = domain.toLowerCase();
    if (name !== host && !host.endsWith(`.${name}`)) return true;
  }
  return false;
}

function safeLink(text: string, address: string, written: string): string {
  const url = parseWeb(address);
  if (!url) return text;
  const host = url.hostname;
  const shown = namesAnotherSite(text, host) ? host : text.trim() || host;
  return doubtful(url) ? `${shown} (\`${address}\`)` : `[${shown}](${written}) (${host})`;
}

function safeAddress(found: string): string {
  const address = found.replace(trailing, '');
  const url = parseWeb(address);
  return url && doubtful(url) ? `\`${address}\`${found.slice(address.length)}` : found;
}

export function safeResultLinks(markdown: string): string {
  return markdown.replace(linkOrAddress, (found: string, text?: string, angled?: string, plain?: string) => {
    if (text === undefined) return safeAddress(found);
    const address = angled ?? plain ?? '';
    return safeLink(text, address, angled !== undefined ? `<${angled}>` : address);
  });
}
