import { describe, expect, it, vi } from 'vitest';
import { bearerRequest, type BearerCredential, type BearerRequestOptions } from './bearer-request';

describe('bearerRequest', () => {
  it.each<[string, BearerCredential, HeadersInit | undefined, BearerRequestOptions, [string, string][]]>([
    ['the credential alone', { token: 't' }, undefined, {}, [['authorization', 'Bearer t']]],
    [
      'the client header, then the caller headers, which win in place',
      { token: 't', client: 'app/1 (linux)' },
      [['X-Vebo-Client', 'mine'], ['Accept', 'text/plain']],
      {},
      [['authorization', 'Bearer t'], ['x-vebo-client', 'mine'], ['accept', 'text/plain']],
    ],
    [
      'the caller headers, then the credential, which wins',
      { token: 't', client: 'app/1 (linux)' },
      new Headers({ authorization: 'Bearer other', 'content-type': 'application/json' }),
      { credentialLast: true },
      [['authorization', 'Bearer t'], ['content-type', 'application/json'], ['x-vebo-client', 'app/1 (linux)']],
    ],
  ])('sends %s', async (_name, credential, headers, options, expected) => {
    const fetchFn = vi.fn(async () => new Response('{}'));
    await bearerRequest('https://svc.example/api/x', credential, { method: 'POST', headers }, { ...options, fetchFn });
    const [url, init] = fetchFn.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe('https://svc.example/api/x');
    expect(init.method).toBe('POST');
    expect(Object.entries(init.headers as Record<string, string>)).toEqual(expected);
  });

  it('tells of an expired credential before the caller reads the reply, and of nothing else', async () => {
    for (const [status, told] of [[401, 1], [403, 0], [200, 0]]) {
      const onUnauthorized = vi.fn();
      const fetchFn = async () => new Response('{}', { status });
      const response = await bearerRequest('/api/me', { token: 't', onUnauthorized }, {}, { fetchFn });
      expect([response.status, onUnauthorized.mock.calls.length]).toEqual([status, told]);
    }
  });
});
