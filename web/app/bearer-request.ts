// The one place where a request to the service gets the session credential: the `authorization`
// header, the `x-vebo-client` header where the caller names the client, and the expired-credential
// path (HTTP 401) that signs out.
// Names the application to the service (its value: desktop/client-header.ts).
export const clientHeaderName = 'x-vebo-client';

export interface BearerCredential {
  token: string;
  // The `x-vebo-client` value; without it the request goes with the credential alone.
  client?: string;
  // Told of an expired credential (HTTP 401) before the caller gets the reply.
  onUnauthorized?: () => void;
}

export interface BearerRequestOptions {
  // The credential's headers go after the caller's and replace any of the same name; by default
  // they go first, and a caller's header of the same name replaces them in place.
  credentialLast?: boolean;
  fetchFn?: typeof fetch;
}

// Request headers as an ordered record with lower-case names, so that a header of `extra` with
// the name of one in `base` replaces it in place and the order of the rest is kept.
export function mergeHeaders(base: Record<string, string>, extra?: HeadersInit): Record<string, string> {
  const merged: Record<string, string> = { ...base };
  if (!extra) return merged;
  const put = (name: string, value: string) => {
    merged[name.toLowerCase()] = value;
  };
  if (extra instanceof Headers) extra.forEach((value, name) => put(name, value));
  else if (Array.isArray(extra)) for (const [name, value] of extra) put(name, value);
  else for (const [name, value] of Object.entries(extra)) put(name, value);
  return merged;
}

export async function bearerRequest(
  url: string,
  credential: BearerCredential,
  init: RequestInit = {},
  { credentialLast = false, fetchFn }: BearerRequestOptions = {},
): Promise<Response> {
  const own: Record<string, string> = { authorization: `Bearer ${credential.token}` };
  if (credential.client) own[clientHeaderName] = credential.client;
  const headers = credentialLast ? mergeHeaders(mergeHeaders({}, init.headers), own) : mergeHeaders(own, init.headers);
  const response = await (fetchFn ? fetchFn(url, { ...init, headers }) : fetch(url, { ...init, headers }));
  if (response.status === 401) credential.onUnauthorized?.();
  return response;
}
