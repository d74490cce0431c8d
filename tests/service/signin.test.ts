import { createHash, randomBytes } from 'node:crypto';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { freshStore, startHarness, type Harness } from './support.ts';

let h: Harness;
beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h.service.close());

function pending() {
  const verifier = randomBytes(32).toString('base64url');
  const state = randomBytes(32).toString('base64url');
  const challenge = createHash('sha256').update(verifier).digest('base64url');
  return { verifier, state, challenge };
}

// Fills and submits the e-mail page as a person would, and returns the link
// that the browser is sent to.
async function signInInBrowser(startUrl: string): Promise<URL> {
  const page = await fetch(startUrl);
  expect(page.status).toBe(200);
  const html = await page.text();
  const fields = new URLSearchParams();
  for (const [, name, value] of html.matchAll(/<input[^>]*name="([^"]+)"[^>]*value="([^"]*)"/g)) fields.set(name, value);
  const submitted = await fetch(`${h.service.url}/mobile-auth`, {
    method: 'POST',
    headers: { 'content-type': 'application/x-www-form-urlencoded' },
    body: fields.toString(),
    redirect: 'manual',
  });
  expect(submitted.status).toBe(303);
  return new URL(submitted.headers.get('location')!);
}

function exchange(body: object) {
  return fetch(`${h.service.url}/api/auth/mobile-exchange`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify(body),
  });
}

describe('sign-in through the browser', () => {
  it.each([
    ['e-mail', (q: string) => `/mobile-auth?${q}`],
    ['provider', (q: string) => `/api/app-auth/github?${q}`],
    ['passkey', (q: string) => `/login?${new URLSearchParams({ from: `/mobile-auth?${q}`, reauth: '1', method: 'passkey' })}`],
    ['register', (q: string) => `/register?${new URLSearchParams({ from: `/mobile-auth?${q}` })}`],
  ])('the %s page ends in the deep link, whose code gives a credential for /api/me', async (_name, path) => {
    const p = pending();
    const query = new URLSearchParams({ client: 'desktop', state: p.state, challenge: p.challenge }).toString();
    const link = await signInInBrowser(`${h.service.url}${path(query)}`);

    expect(link.protocol).toBe('morquelta:');
    expect(link.host).toBe('auth');
    expect(link.pathname).toBe('');
    expect(link.searchParams.getAll('state')).toEqual([p.state]);
    const code = link.searchParams.get('code')!;
    expect(code).toMatch(/^[A-Za-z0-9_-]{50,4000}$/);

    const reply = await exchange({ code, verifier: p.verifier, state: p.state });
    expect(reply.status).toBe(200);
    const { token } = (await reply.json()) as { token: string };
    expect(token).toMatch(/^[A-Za-z0-9_-]{43}$/);

    const me = await fetch(`${h.service.url}/api/me`, { headers: { authorization: `Bearer ${token}` } });
    expect(await me.json()).toMatchObject({ user: { email: 'teste@vebochat.test' }, visionEnabled: true });
  });

  it('refuses a code with the wrong verifier or state, and any code a second time', async () => {
    const p = pending();
    const query = new URLSearchParams({ client: 'desktop', state: p.state, challenge: p.challenge });
    const takeCode = async () => (await signInInBrowser(`${h.service.url}/mobile-auth?${query}`)).searchParams.get('code')!;

    expect((await exchange({ code: await takeCode(), verifier: pending().verifier, state: p.state })).status).toBe(400);
    expect((await exchange({ code: await takeCode(), verifier: p.verifier, state: pending().state })).status).toBe(400);
    const code = await takeCode();
    expect((await exchange({ code, verifier: p.verifier, state: p.state })).status).toBe(200);
    expect((await exchange({ code, verifier: p.verifier, state: p.state })).status).toBe(400);
  });

  it('refuses a start page without a well-formed state and challenge', async () => {
    const p = pending();
    const queries: Record<string, string>[] = [
      { client: 'desktop', state: p.state },
      { client: 'web', state: p.state, challenge: p.challenge },
      { client: 'desktop', state: 'curto', challenge: p.challenge },
    ];
    for (const query of queries) {
      expect((await fetch(`${h.service.url}/mobile-auth?${new URLSearchParams(query)}`)).status).toBe(400);
    }
  });
});

describe('credentials', () => {
  beforeEach(() => freshStore(h));

  it('answers 401 without a credential, with an unknown one, and after the device signed out', async () => {
    const paths = ['/api/me', '/api/models', '/api/conversations', '/api/groups'];
    for (const authorization of [undefined, 'Bearer desconhecido', 'Basic abc']) {
      for (const path of paths) {
        const headers: Record<string, string> = authorization ? { authorization } : {};
        expect((await fetch(`${h.service.url}${path}`, { headers })).status, `${authorization} ${path}`).toBe(401);
      }
    }
    expect((await h.api('/api/me')).status).toBe(200);
    expect((await h.api('/api/auth/device/current', { method: 'DELETE' })).status).toBe(204);
    for (const path of paths) expect((await h.api(path)).status).toBe(401);
  });

  it('hands off to the web once per code, to a path of this site only', async () => {
    const { code } = (await (await h.api('/api/auth/handoff', { method: 'POST' })).json()) as { code: string };
    const open = (c: string, to: string) => fetch(`${h.service.url}/desktop-open?${new URLSearchParams({ code: c, to })}`);
    expect((await open(code, '//outro.example/x')).status).toBe(400);

    const { code: second } = (await (await h.api('/api/auth/handoff', { method: 'POST' })).json()) as { code: string };
    const page = await open(second, '/settings#conta');
    expect(page.status).toBe(200);
    expect(await page.text()).toContain('teste@vebochat.test');
    expect((await open(second, '/settings')).status).toBe(400);
  });
});

describe('CORS for the app page', () => {
  const preflight = (origin: string) =>
    fetch(`${h.service.url}/api/chat`, {
      method: 'OPTIONS',
      headers: { origin, 'access-control-request-method': 'POST', 'access-control-request-headers': 'authorization,content-type,x-vebo-client' },
    });

  it('allows the app origin with the client headers and exposes the reply ids', async () => {
    const reply = await preflight('vebochat://localhost');
    expect(reply.status).toBe(204);
    expect(reply.headers.get('access-control-allow-origin')).toBe('vebochat://localhost');
    expect(reply.headers.get('access-control-allow-headers')).toMatch(/authorization.*content-type.*x-vebo-client/);

    const me = await h.api('/api/me', { headers: { origin: 'vebochat://localhost' } });
    expect(me.headers.get('access-control-expose-headers')).toContain('x-message-id');
  });

  it('refuses other origins', async () => {
    expect((await preflight('https://outro.example')).status).toBe(403);
    const me = await h.api('/api/me', { headers: { origin: 'https://outro.example' } });
    expect(me.headers.get('access-control-allow-origin')).toBeNull();
  });
});
