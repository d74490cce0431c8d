import { bearerRequest } from '../bearer-request';
import { desktopNative } from '../native';

// Opens a URL in the system's default handler (the browser; the mail program for mailto:).
export async function openUrl(url: string): Promise<void> {
  await desktopNative.openUrl(url);
}

// A path of the service's own site: one "/" and then anything but a second "/" or "\", which
// would make the rest a host name ("//elsewhere.example").
export function isServicePath(path: string): boolean {
  return /^\/(?![/\\])/.test(path);
}

// Opens a page of the service's web site already signed in: a one-time handoff code makes the
// browser's session; without one the plain page opens. Never fails. Anything that is not a path
// of the service is not opened at all, so no code can be handed to another site.
export async function openOnWeb(serverUrl: string, token: string, path: string): Promise<void> {
  if (!isServicePath(path)) return;
  try {
    const response = await bearerRequest(`${serverUrl}/api/auth/handoff`, { token }, { method: 'POST' });
    if (response.ok) {
      const { code } = (await response.json()) as { code?: unknown };
      if (typeof code === 'string' && code !== '') {
        await openUrl(
          `${serverUrl}/desktop-open?code=${encodeURIComponent(code)}&to=${encodeURIComponent(path)}`,
        );
        return;
      }
    } else {
      response.body?.cancel().catch(() => {});
    }
  } catch {
    // Falls back to the plain page below.
  }
  await openUrl(serverUrl + path).catch(() => {});
}

const outsideSchemes = new Set(['http:', 'https:', 'mailto:']);

// Web and mail links open outside the application; the web view keeps only its own origin.
// Returns the function that removes the listener.
export function interceptOutsideLinks(doc: Document = document, open: (url: string) => Promise<void> = openUrl): () => void {
  const onClick = (event: MouseEvent) => {
    const target = event.target;
    const element = target instanceof Element ? target : target instanceof Node ? target.parentElement : null;
    const anchor = element?.closest('a');
    const href = anchor?.getAttribute('href');
    if (href === null || href === undefined) return;
    let url: URL;
    try {
      url = new URL(href, doc.baseURI);
    } catch {
      return;
    }
    if (!outsideSchemes.has(url.protocol)) return;
    // A mail link has no origin: it is always outside.
    if (url.protocol !== 'mailto:' && url.origin === doc.location?.origin) return;
    event.preventDefault();
    open(url.href).catch(() => {});
  };
  doc.addEventListener('click', onClick, true);
  return () => doc.removeEventListener('click', onClick, true);
}
