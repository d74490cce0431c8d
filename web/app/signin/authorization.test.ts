import { afterEach, describe, expect, it, vi } from 'vitest';
import { jsonResponse } from '../../test/fake-service';
import {
  acceptCallbackLink,
  authorizationUrl,
  base64Url,
  exchangeCode,
  linkMismatchText,
  loadPendingAuthorization,
  newAuthorization,
  pendingAuthorizationKey,
  type PendingAuthorization,
} from './authorization';

const state = 'S'.repeat(43);
const pending: PendingAuthorization = { verifier: 'v'.repeat(43), state, challenge: 'c'.repeat(43), createdAt: 1_000_000 };
const code50 = 'k'.repeat(50);

describe('acceptCallbackLink', () => {
  const at = (ms: number) => pending.createdAt + ms;
  const accepted: [string, string, number, string][] = [
    ['a good link', `morquelta://auth?state=${state}&code=${code50}`, at(1000), code50],
    ['blanks around the link', `  morquelta://auth?code=${code50}&state=${state}\n`, at(1000), code50],
    ['a code of 4,000 characters', `morquelta://auth?state=${state}&code=${'k'.repeat(4000)}`, at(1000), 'k'.repeat(4000)],
    ['an authorisation 599,999 ms old', `morquelta://auth?state=${state}&code=${code50}`, at(599_999), code50],
  ];
  it.each(accepted)('accepts %s', (_name, link, now, code) => {
    expect(acceptCallbackLink(link, pending, now)).toBe(code);
  });

  const refused: [string, string, number][] = [
    ['a code of 49 characters', `morquelta://auth?state=${state}&code=${'k'.repeat(49)}`, at(1000)],
    ['a code of 4,001 characters', `morquelta://auth?state=${state}&code=${'k'.repeat(4001)}`, at(1000)],
    ['an empty code', `morquelta://auth?state=${state}&code=`, at(1000)],
    ['two states, one matching', `morquelta://auth?state=${state}&state=x&code=${code50}`, at(1000)],
    ['two codes', `morquelta://auth?state=${state}&code=${code50}&code=${code50}`, at(1000)],
    ['no state', `morquelta://auth?code=${code50}`, at(1000)],
    ['a wrong state', `morquelta://auth?state=${'T'.repeat(43)}&code=${code50}`, at(1000)],
    ['a wrong scheme', `https://auth?state=${state}&code=${code50}`, at(1000)],
    ['a wrong host', `morquelta://login?state=${state}&code=${code50}`, at(1000)],
    ['a path of one "/"', `morquelta://auth/?state=${state}&code=${code50}`, at(1000)],
    ['a longer path', `morquelta://auth/x?state=${state}&code=${code50}`, at(1000)],
    ['a port', `morquelta://auth:80?state=${state}&code=${code50}`, at(1000)],
    ['a user name', `morquelta://eve@auth?state=${state}&code=${code50}`, at(1000)],
    ['a password', `morquelta://:pw@auth?state=${state}&code=${code50}`, at(1000)],
    ['a fragment', `morquelta://auth?state=${state}&code=${code50}#x`, at(1000)],
    ['text that is no URL', 'não é uma ligação', at(1000)],
    ['an empty paste', '', at(1000)],
    ['an authorisation 600,000 ms old', `morquelta://auth?state=${state}&code=${code50}`, at(600_000)],
    ['a clock before the creation', `morquelta://auth?state=${state}&code=${code50}`, at(-1)],
  ];
  it.each(refused)('refuses %s with the one mismatch message', (_name, link, now) => {
    expect(() => acceptCallbackLink(link, pending, now)).toThrow(linkMismatchText);
  });
});

describe('a new authorisation', () => {
  it('draws 43-character values whose challenge is the SHA-256 of the verifier', async () => {
    const made = await newAuthorization(() => 42);
    expect(made.verifier).toMatch(/^[A-Za-z0-9_-]{43}$/);
    expect(made.state).toMatch(/^[A-Za-z0-9_-]{43}$/);
    expect(made.state).not.toBe(made.verifier);
    const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(made.verifier));
    expect(made.challenge).toBe(base64Url(new Uint8Array(digest)));
    expect(made.createdAt).toBe(42);
  });

  it('encodes bytes in the URL-safe alphabet without padding', () => {
    expect(base64Url(new Uint8Array([0xfb, 0xff, 0xbf]))).toBe('-_-_');
    expect(base64Url(new Uint8Array([1]))).toBe('AQ');
  });

  it('builds the start page of every method', () => {
    const query = `client=desktop&state=${state}&challenge=${'c'.repeat(43)}`;
    const email = encodeURIComponent(`/mobile-auth?${query}`);
    const o = 'https://svc.example';
    expect(authorizationUrl(o, pending)).toBe(`${o}/mobile-auth?${query}`);
    expect(authorizationUrl(o, pending, 'github')).toBe(`${o}/api/app-auth/github?${query}`);
    expect(authorizationUrl(o, pending, 'passkey')).toBe(`${o}/login?from=${email}&reauth=1&method=passkey`);
    expect(authorizationUrl(o, pending, 'register')).toBe(`${o}/register?from=${email}`);
  });
});

describe('loadPendingAuthorization', () => {
  const store = (value: unknown) => sessionStorage.setItem(pendingAuthorizationKey, JSON.stringify(value));

  it('gives back a whole, fresh record and nothing else', () => {
    store(pending);
    expect(loadPendingAuthorization(pending.createdAt + 599_999)).toEqual(pending);
    expect(loadPendingAuthorization(pending.createdAt + 600_000)).toBeNull();
    store({ ...pending, state: 'short' });
    expect(loadPendingAuthorization(pending.createdAt)).toBeNull();
    store({ ...pending, createdAt: '1000000' });
    expect(loadPendingAuthorization(pending.createdAt)).toBeNull();
    sessionStorage.setItem(pendingAuthorizationKey, '{not json');
    expect(loadPendingAuthorization(pending.createdAt)).toBeNull();
  });
});

describe('exchangeCode', () => {
  afterEach(() => vi.unstubAllGlobals());
  const run = (response: Response) => {
    vi.stubGlobal('fetch', vi.fn(async () => response));
    return exchangeCode('https://svc.example', code50, pending, new AbortController().signal);
  };
  const token43 = 't'.repeat(43);

  it('sends the code with the verifier and state, and returns a well-formed credential', async () => {
    await expect(run(jsonResponse({ token: token43 }))).resolves.toBe(token43);
    const [url, init] = vi.mocked(fetch).mock.calls[0];
    expect(url).toBe('https://svc.example/api/auth/mobile-exchange');
    expect(JSON.parse(String(init?.body))).toEqual({ code: code50, verifier: pending.verifier, state });
  });

  it.each([
    ['status 429', new Response('não é JSON', { status: 429 }), 'Demasiadas tentativas. Aguarda um minuto antes de voltar a entrar.'],
    ['another status, body not JSON', new Response('<html>', { status: 400 }), 'Esta autorização expirou ou já foi usada. Inicia novamente o login.'],
    ['a credential of 42 characters', jsonResponse({ token: 't'.repeat(42) }), 'O servidor não concluiu a autorização. Tenta novamente.'],
    ['a credential of 44 characters', jsonResponse({ token: 't'.repeat(44) }), 'O servidor não concluiu a autorização. Tenta novamente.'],
    ['an OK reply that is not JSON', new Response('ok'), 'O servidor não concluiu a autorização. Tenta novamente.'],
  ])('fails on %s', async (_name, response, text) => {
    await expect(run(response)).rejects.toThrow(text);
  });
});
