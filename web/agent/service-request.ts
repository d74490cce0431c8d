// The one place where an agent's requests to the service get the service origin, the session
// credential and the client header.

export type ServiceRequest = (path: string, init: RequestInit) => Promise<Response>;

export interface ServiceRequestOptions {
  baseUrl: string;
  token: string;
  client?: string;
  // Told of an expired credential (HTTP 401); the caller still gets the reply.
  onUnauthorized?: () => void;
}

// The caller's headers first, then `authorization` and `x-vebo-client`.
export function bearerServiceRequest(options: ServiceRequestOptions, fetchFn: typeof fetch = (input, init) => fetch(input, init)): ServiceRequest {
  const baseUrl = options.baseUrl.replace(/\/$/, '');
  return async (path, init) => {
    const headers: Record<string, string> = { ...(init.headers as Record<string, string> | undefined) };
    headers.authorization = `Bearer ${options.token}`;
    if (options.client) headers['x-vebo-client'] = options.client;
    const response = await fetchFn(baseUrl + path, { ...init, headers });
    if (response.status === 401) options.onUnauthorized?.();
    return response;
  };
}
