// A fake of the hosted service for front-end tests: routes answer requests, and every request is
// recorded. `service.fetch` can stand in for the global fetch; `FakeTransport` is an ApiTransport
// whose requests go to the fake.
//
//   const service = new FakeService()
//     .on('GET', '/api/models', () => jsonResponse({ models: [] }))
//     .on('POST', '/api/chat', () => sseResponse([{ type: 'delta', text: 'Olá' }, { type: 'done' }],
//                                                 { headers: { 'x-message-id': 'm1' } }));
//   const transport = new FakeTransport(service);
//   service.requests[0] → { method, path, query, headers, body, signal }
//
// A route matches the path without its query (a string) or the whole path (a RegExp). Unmatched
// requests answer 404 with { error: "no fake route: <METHOD> <path>" }. Bodies are recorded
// parsed: JSON as a value, form data as a FormData, nothing as undefined.
import { ApiTransport } from '../app/api-transport';
import { ErroDoServidor } from '../app/server-error';

export interface RecordedRequest {
  method: string;
  path: string;
  query: URLSearchParams;
  headers: Record<string, string>;
  body: unknown;
  signal?: AbortSignal;
}

export type RouteHandler = (request: RecordedRequest) => Response | Promise<Response>;

export function jsonResponse(body: unknown, init: { status?: number; headers?: Record<string, string> } = {}): Response {
  return new Response(JSON.stringify(body), {
    status: init.status ?? 200,
    headers: { 'content-type': 'application/json', ...init.headers },
  });
}

// A response body that delivers the given text chunks one by one (as a network would).
export function streamOf(chunks: string[]): ReadableStream<Uint8Array> {
  const encoder = new TextEncoder();
  let index = 0;
  return new ReadableStream<Uint8Array>({
    pull(controller) {
      if (index < chunks.length) controller.enqueue(encoder.encode(chunks[index++]));
      else controller.close();
    },
  });
}

// A server-sent event stream with one `data:` event per value.
export function sseResponse(events: unknown[], init: { status?: number; headers?: Record<string, string> } = {}): Response {
  const chunks = events.map((event) => `data: ${typeof event === 'string' ? event : JSON.stringify(event)}\n\n`);
  return new Response(streamOf(chunks), {
    status: init.status ?? 200,
    headers: { 'content-type': 'text/event-stream', ...init.headers },
  });
}

function recordedBody(body: BodyInit | null | undefined): unknown {
  if (body === undefined || body === null) return undefined;
  if (typeof body === 'string') {
    try {
      return JSON.parse(body) as unknown;
    } catch {
      return body;
    }
  }
  return body;
}

// Ways a request to the service fails, each with the text its caller should show: the first two
// got no answer and so blame the connection; the others carry the service's own message.
export function failedRequests(connectionText: string, serviceMessage: string): [string, RouteHandler, string][] {
  return [
    ['a network failure', () => Promise.reject(new TypeError('Failed to fetch')), connectionText],
    ['a time-out', () => Promise.reject(new DOMException('O pedido demorou demasiado.', 'TimeoutError')), connectionText],
    ['a 500 with the service’s message', () => jsonResponse({ error: serviceMessage }, { status: 500 }), serviceMessage],
    ['a service error thrown by the request', () => Promise.reject(new ErroDoServidor(serviceMessage, 503)), serviceMessage],
  ];
}

export class FakeService {
  readonly requests: RecordedRequest[] = [];
  private readonly routes: { method: string; path: string | RegExp; handler: RouteHandler }[] = [];

  on(method: string, path: string | RegExp, handler: RouteHandler): this {
    this.routes.unshift({ method, path, handler });
    return this;
  }

  fetch = async (input: string | URL | Request, init: RequestInit = {}): Promise<Response> => {
    const url = new URL(String(input instanceof Request ? input.url : input), 'http://fake.service');
    const request: RecordedRequest = {
      method: (init.method ?? 'GET').toUpperCase(),
      path: url.pathname,
      query: url.searchParams,
      headers: Object.fromEntries(new Headers(init.headers).entries()),
      body: recordedBody(init.body),
      signal: init.signal ?? undefined,
    };
    this.requests.push(request);
    init.signal?.throwIfAborted();
    const whole = url.pathname + url.search;
    const route = this.routes.find(
      (r) => r.method === request.method && (typeof r.path === 'string' ? r.path === url.pathname : r.path.test(whole)),
    );
    if (!route) return jsonResponse({ error: `no fake route: ${request.method} ${whole}` }, { status: 404 });
    return route.handler(request);
  };

  last(): RecordedRequest {
    const request = this.requests.at(-1);
    if (!request) throw new Error('no request was made');
    return request;
  }
}

export class FakeTransport extends ApiTransport {
  constructor(readonly service: FakeService) {
    super();
  }

  request(path: string, init?: RequestInit): Promise<Response> {
    return this.service.fetch(path, init);
  }
}
