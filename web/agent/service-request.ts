// The one place where an agent's requests to the service get the service origin, the session
// credential and the client header.
import { bearerRequest, type BearerCredential } from '../app/bearer-request';

export type ServiceRequest = (path: string, init: RequestInit) => Promise<Response>;

export interface ServiceRequestOptions extends BearerCredential {
  baseUrl: string;
}

// The caller's headers first, then `authorization` and `x-vebo-client`; a 401 is told to
// `onUnauthorized`, and the caller still gets the reply.
export function bearerServiceRequest(options: ServiceRequestOptions, fetchFn?: typeof fetch): ServiceRequest {
  const baseUrl = options.baseUrl.replace(/\/$/, '');
  return (path, init) => bearerRequest(baseUrl + path, options, init, { credentialLast: true, fetchFn });
}
