// The code workspace's JSON requests to the service (mirror, registration, history upload): the
// session credential, a JSON body and the 8 s limit they all share.
import { bearerServiceRequest, type ServiceRequestOptions } from '../agent/service-request';
import { timeoutSignal } from '../app/timeout-signal';

export const serviceTimeoutMs = 8000;

export type JsonRequest = (method: string, path: string, body?: unknown) => Promise<Response>;

export function jsonServiceRequest(options: ServiceRequestOptions & { fetchFn?: typeof fetch }): JsonRequest {
  const request = bearerServiceRequest(options, options.fetchFn);
  return (method, path, body) =>
    request(path, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: timeoutSignal(serviceTimeoutMs),
    });
}
