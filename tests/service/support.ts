// Helpers for the service's tests: a server on a random port, requests with a
// credential, and a reader that turns a chat reply into its JSON events.
import { afterAll, beforeAll, beforeEach } from 'vitest';
import { startService, type RunningService, type StartOptions } from './server.ts';

export interface Harness {
  service: RunningService;
  token: string;
  api(path: string, init?: RequestInit): Promise<Response>;
  post(path: string, body: unknown): Promise<Response>;
  // A request with a JSON body when one is given.
  send(method: string, path: string, body?: unknown): Promise<Response>;
  control(path: string, body?: unknown): Promise<Response>;
}

export async function startHarness(options: StartOptions = {}): Promise<Harness> {
  const service = await startService({ port: 0, ...options });
  const control = (path: string, body: unknown = {}) =>
    fetch(`${service.url}/__test/${path}`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });
  const harness: Harness = {
    service,
    token: '',
    api: (path, init = {}) =>
      fetch(`${service.url}${path}`, { ...init, headers: { authorization: `Bearer ${harness.token}`, ...init.headers } }),
    post: (path, body) => harness.send('POST', path, body),
    send: (method, path, body) =>
      harness.api(path, {
        method,
        ...(body === undefined ? {} : { headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) }),
      }),
    control,
  };
  harness.token = await newToken(harness);
  return harness;
}

// One service for the calling test file (or describe block), its store emptied before each
// test. The harness it returns stands for the running one once the file's tests start.
export function serviceForTests(options: StartOptions = {}): Harness {
  let running: Harness | undefined;
  beforeAll(async () => {
    running = await startHarness(options);
  });
  afterAll(() => running?.service.close());
  beforeEach(() => freshStore(running!));
  return new Proxy({} as Harness, {
    get: (_, key) => Reflect.get(running!, key),
    set: (_, key, value) => Reflect.set(running!, key, value),
  });
}

// The JSON body of a reply.
export const json = async <T = Record<string, unknown>>(response: Response | Promise<Response>): Promise<T> =>
  (await (await response).json()) as T;

// A credential of a signed-in account (the test account unless told otherwise).
export async function newToken(h: Harness, account: { email?: string; name?: string } = {}): Promise<string> {
  return ((await (await h.control('users', account)).json()) as { token: string }).token;
}

// Starts each test on an empty store, signed in as the test account.
export async function freshStore(h: Harness): Promise<void> {
  await h.control('reset');
  h.token = await newToken(h);
}

export interface ChatEvent {
  type: string;
  [key: string]: unknown;
}

// Reads server-sent events up to the end of the body; a dropped connection
// ends the reading with `broken` set.
export async function readEvents(response: Response): Promise<{ events: ChatEvent[]; broken: boolean }> {
  const events: ChatEvent[] = [];
  const reader = response.body!.pipeThrough(new TextDecoderStream()).getReader();
  let buffer = '';
  let broken = false;
  try {
    for (;;) {
      const { value, done } = await reader.read();
      if (done) break;
      buffer += value;
      let end: number;
      while ((end = buffer.indexOf('\n\n')) >= 0) {
        const block = buffer.slice(0, end);
        buffer = buffer.slice(end + 2);
        const data = block
          .split('\n')
          .filter((line) => line.startsWith('data: '))
          .map((line) => line.slice(6))
          .join('\n');
        if (data) events.push(JSON.parse(data) as ChatEvent);
      }
    }
  } catch {
    broken = true;
  }
  return { events, broken };
}

export function textOf(events: ChatEvent[]): string {
  return events
    .filter((e) => e.type === 'delta')
    .map((e) => e.text as string)
    .join('');
}

// Sends a chat request and reads its whole reply.
export async function chat(h: Harness, body: Record<string, unknown>) {
  const response = await h.post('/api/chat', { interfaceInteligente: 3, ...body });
  const read = await readEvents(response);
  return {
    status: response.status,
    conversationId: response.headers.get('x-conversation-id') ?? '',
    messageId: response.headers.get('x-message-id') ?? '',
    ...read,
  };
}

export function textPart(text: string) {
  return [{ type: 'text', text }];
}
