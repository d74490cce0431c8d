// Links in a result the agent took from web pages: a page can put any address and any link text
// in front of the model, so the user sees where a link really goes. An address that cannot be
// trusted at a glance (not https, a punycode or numeric host, credentials in it) is shown as code,
// not as a link; a link whose text names another domain shows the real host.

function parseWeb(address: string): URL | null {
  try {
    const url = new URL(address);
    return url.protocol === 'http:' || url.protocol === 'https:' ? url : null;
  } catch {
    return null;
  }
}

function doubtful(url: URL): boolean {
  return (
    url.protocol !== 'https:' ||
    url.hostname.includes('xn--') ||
    /^[\d.]+$/.test(url.hostname) ||
    url.hostname.startsWith('[') ||
    url.username !== '' ||
    url.password !== ''
  );
}

const code = (text: string) => `\`${text.replace(/`/g, '')}\``;
const domainName = /\b(?:[a-z0-9-]+\.)+[a-z]{2,}\b/gi;

// The text to show for a link: its own, unless it names a domain other than where it goes.
function shownText(text: string, host: string): string {
  const names = text.match(domainName) ?? [];
  const foreign = names.some((name) => {
    const lower = name.toLowerCase();
    return lower !== host && !host.endsWith(`.${lower}`);
  });
  if (foreign) return host;
  return text.trim() || host;
}

const markdownLink = /\[([^\]\n]{0,500})\]\(\s*<?([^\s)>]+)>?(?:\s+"[^"]*")?\s*\)/g;
const bareAddress = /(^|[^(<`])(https?:\/\/[^\s<>()\]`]+)/gi;

export function safeResultLinks(markdown: string): string {
  const withLinks = markdown.replace(markdownLink, (_whole, text: string, address: string) => {
    const url = parseWeb(address);
    if (!url) return text;
    const host = url.hostname.toLowerCase();
    const shown = shownText(text, host);
    if (doubtful(url)) return `${shown} (${code(address)})`;
    return `[${shown}](${address}) (${host})`;
  });
  return withLinks.replace(bareAddress, (whole, before: string, address: string) => {
    const trimmed = address.replace(/[.,;:!?]+$/, '');
    const url = parseWeb(trimmed);
    if (!url || !doubtful(url)) return whole;
    return `${before}${code(trimmed)}${address.slice(trimmed.length)}`;
  });
}
