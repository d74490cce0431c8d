// The pending authorisation of a sign-in through the system browser (a proof key and a state),
// the browser's start addresses, the check of the link that comes back, and the exchange of its
// one-time code for the session credential.

export interface PendingAuthorization {
  verifier: string;
  state: string;
  challenge: string;
  createdAt: number;
}

export type SignInMethod = 'google' | 'microsoft-entra-id' | 'apple' | 'github' | 'passkey' | 'register';

export const pendingAuthorizationKey = 'vb-desktop-authorization';
export const authorizationLifetimeMs = 600_000;

export const linkMismatchText =
  'Esta ligação não corresponde ao pedido atual ou expirou. Inicia novamente o login na app.';
export const tooManyAttemptsText = 'Demasiadas tentativas. Aguarda um minuto antes de voltar a entrar.';
export const exchangeRefusedText = 'Esta autorização expirou ou já foi usada. Inicia novamente o login.';
export const incompleteText = 'O servidor não concluiu a autorização. Tenta novamente.';

const pkceValue = /^[A-Za-z0-9_-]{43}$/;
const providerIds: readonly string[] = ['google', 'microsoft-entra-id', 'apple', 'github'];

// Base64 with the URL-safe alphabet and no padding.
export function base64Url(bytes: Uint8Array): string {
  let text = '';
  for (const byte of bytes) text += String.fromCharCode(byte);
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function randomValue(): string {
  return base64Url(crypto.getRandomValues(new Uint8Array(32)));
}

export async function newAuthorization(now: () => number = Date.now): Promise<PendingAuthorization> {
  const verifier = randomValue();
  const state = randomValue();
  const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(verifier));
  return { verifier, state, challenge: base64Url(new Uint8Array(digest)), createdAt: now() };
}

// The page of the service where the chosen method starts; e-mail when no method is given.
export function authorizationUrl(origin: string, pending: PendingAuthorization, method?: SignInMethod): string {
  const query = new URLSearchParams({ client: 'desktop', state: pending.state, challenge: pending.challenge }).toString();
  const emailPath = `/mobile-auth?${query}`;
  if (method && providerIds.includes(method)) return `${origin}/api/app-auth/${method}?${query}`;
  if (method === 'passkey') {
    return `${origin}/login?${new URLSearchParams({ from: emailPath, reauth: '1', method: 'passkey' })}`;
  }
  if (method === 'register') return `${origin}/register?${new URLSearchParams({ from: emailPath })}`;
  return origin + emailPath;
}

export function isFresh(createdAt: number, now: number): boolean {
  return now >= createdAt && now - createdAt < authorizationLifetimeMs;
}

// The stored pending authorisation, when it is whole and still valid; a stale one is left in place.
export function loadPendingAuthorization(now: number = Date.now()): PendingAuthorization | null {
  try {
    const raw = sessionStorage.getItem(pendingAuthorizationKey);
    if (raw === null) return null;
    const record = JSON.parse(raw) as Partial<PendingAuthorization> | null;
    if (!record || typeof record !== 'object') return null;
    const { verifier, state, challenge, createdAt } = record;
    if (![verifier, state, challenge].every((value) => typeof value === 'string' && pkceValue.test(value))) return null;
    if (typeof createdAt !== 'number' || !Number.isFinite(createdAt)) return null;
    if (now - createdAt >= authorizationLifetimeMs) return null;
    return { verifier: verifier!, state: state!, challenge: challenge!, createdAt };
  } catch {
    return null;
  }
}

export function storePendingAuthorization(pending: PendingAuthorization): void {
  sessionStorage.setItem(pendingAuthorizationKey, JSON.stringify(pending));
}

export function forgetPendingAuthorization(): void {
  try {
    sessionStorage.removeItem(pendingAuthorizationKey);
  } catch {
    // nothing stored that could be used again
  }
}

function single(query: URLSearchParams, name: string): string | null {
  const values = query.getAll(name);
  return values.length === 1 ? values[0] : null;
}

// The one-time code of a link that answers the pending authorisation; every refusal is the same
// message, so a wrong link tells nothing about what was wrong.
export function acceptCallbackLink(link: string, pending: PendingAuthorization, now: number = Date.now()): string {
  if (!isFresh(pending.createdAt, now)) throw new Error(linkMismatchText);
  let url: URL;
  try {
    url = new URL(link.trim());
  } catch {
    throw new Error(linkMismatchText);
  }
  const wellFormed =
    url.protocol === 'morquelta:' &&
    url.hostname === 'auth' &&
    url.pathname === '' &&
    url.port === '' &&
    url.username === '' &&
    url.password === '' &&
    url.hash === '';
  const state = single(url.searchParams, 'state');
  const code = single(url.searchParams, 'code');
  if (!wellFormed || state === null || state !== pending.state || code === null) throw new Error(linkMismatchText);
  if (code.length < 50 || code.length > 4000) throw new Error(linkMismatchText);
  return code;
}

export async function exchangeCode(
  origin: string,
  code: string,
  pending: PendingAuthorization,
  signal: AbortSignal,
): Promise<string> {
  const response = await fetch(`${origin}/api/auth/mobile-exchange`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ code, verifier: pending.verifier, state: pending.state }),
    signal,
  });
  if (!response.ok) {
    response.body?.cancel().catch(() => {});
    throw new Error(response.status === 429 ? tooManyAttemptsText : exchangeRefusedText);
  }
  let token: unknown;
  try {
    token = ((await response.json()) as { token?: unknown } | null)?.token;
  } catch (error) {
    // A time-out or abort while reading stays what it is; a body that is not JSON is incomplete.
    if (error instanceof DOMException && (error.name === 'TimeoutError' || error.name === 'AbortError')) throw error;
    throw new Error(incompleteText);
  }
  if (typeof token !== 'string' || !pkceValue.test(token)) throw new Error(incompleteText);
  return token;
}
