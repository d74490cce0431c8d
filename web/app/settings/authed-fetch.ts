import { bearerRequest } from '../bearer-request';

export type AuthedFetch = (path: string, init?: RequestInit) => Promise<Response>;

// Long enough for any honest reply; a stalled request ends in its caller's failure text instead
// of a spinner that never stops.
export const authedFetchTimeoutMs = 60_000;

// A plain fetch of a service path with the session credential; the caller's headers win.
export function makeAuthedFetch(serverUrl: string, token: string, fetchFn?: typeof fetch): AuthedFetch {
  return (path, init = {}) =>
    bearerRequest(
      serverUrl + path,
      { token },
      { ...init, signal: init.signal ?? AbortSignal.timeout(authedFetchTimeoutMs) },
      { fetchFn },
    );
}

// The JSON body of a reply, or an empty object when it has none or it is not JSON.
export async function jsonOrEmpty<T extends object>(response: Response): Promise<Partial<T>> {
  try {
    const body: unknown = await response.json();
    return body && typeof body === 'object' ? (body as Partial<T>) : {};
  } catch {
    return {};
  }
}

export function jsonInit(method: string, body: unknown, init: RequestInit = {}): RequestInit {
  return { ...init, method, headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) };
}
