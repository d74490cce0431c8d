// Reads bounded by the native side: which reads take that road, and what its answers become
// (the held body, the refusal past the bound, an expired credential, a service error, an end).
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge } from '../../test/fake-bridge';
import { TooManyBytes } from '../ui/bounded-read';
import { addressSource, iconMaxBytes, iconSource } from '../ui/checked-image';
import { clientHeaderValue } from './client-header';
import { DesktopTransport, sessionExpiredText } from './desktop-transport';
import { serverConfig } from './server-config';

afterEach(() => vi.unstubAllGlobals());

const origin = serverConfig.serverUrl;
const mb = 1024 * 1024;

// The page's own fetches: the held bytes from the app's scheme, anything else answered `other`.
function pageFetches(held: Record<string, string> = {}, other = 'pela página') {
  const urls: string[] = [];
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string) => {
      urls.push(url);
      const name = /^\/__held\/(.+)$/.exec(url)?.[1];
      if (name === undefined) return new Response(other);
      return name in held ? new Response(held[name]) : new Response(null, { status: 404 });
    }),
  );
  return urls;
}

describe('a file read to show it', () => {
  it('goes through the native side, signed, inside the desktop only and only with a bound', async () => {
    const urls = pageFetches({ n1: 'bytes' });
    const bridge = installFakeBridge().handle('service_get', () => ({ status: 200, held: 'n1' }));
    const transport = new DesktopTransport(origin, 'tok', () => {});
    expect(await (await transport.file('a/b', undefined, 64 * mb)).text()).toBe('bytes');
    expect(bridge.callsTo('service_get')).toEqual([
      { transfer: expect.any(String), path: '/api/files/a%2Fb', signed: true, client: clientHeaderValue, maxBytes: 64 * mb },
    ]);
    expect(urls).toEqual(['/__held/n1']);

    // The whole file, to save it: the page's own request.
    expect(await (await transport.file('a/b')).text()).toBe('pela página');
    bridge.outside();
    expect(await (await transport.file('a/b', undefined, 64 * mb)).text()).toBe('pela página');
    expect(urls.slice(1)).toEqual([`${origin}/api/files/a%2Fb`, `${origin}/api/files/a%2Fb`]);
    expect(bridge.callsTo('service_get')).toHaveLength(1);
  });

  it('reads a refusal as too many bytes and other answers as the page would', async () => {
    pageFetches();
    const order: string[] = [];
    const bridge = installFakeBridge().handle('service_get', () => ({ tooBig: true }));
    const transport = new DesktopTransport(origin, 'tok', () => order.push('signed out'));
    await expect(transport.file('f', undefined, 32 * mb)).rejects.toBeInstanceOf(TooManyBytes);

    bridge.handle('service_get', () => ({ status: 401, body: '{}', contentType: 'application/json' }));
    await transport.file('f', undefined, 32 * mb).catch((error: Error) => order.push(error.message));
    expect(order).toEqual(['signed out', sessionExpiredText]);

    bridge.handle('service_get', () => ({ status: 404, body: '{"error":"Ficheiro não encontrado."}', contentType: 'application/json' }));
    await expect(transport.file('f', undefined, 32 * mb)).rejects.toMatchObject({ name: 'ErroDoServidor', status: 404, message: 'Ficheiro não encontrado.' });

    bridge.handle('service_get', () => {
      throw new Error('Timeout was reached');
    });
    await expect(transport.file('f', undefined, 32 * mb)).rejects.toThrow('Timeout was reached');
    expect(order).toHaveLength(2);
  });

  it('ends the native transfer when the caller stops waiting', async () => {
    pageFetches();
    let answer: (reply: unknown) => void = () => {};
    const bridge = installFakeBridge()
      .handle('service_get', () => new Promise((resolve) => (answer = resolve)))
      .handle('service_get_end', () => null);
    const leaving = new AbortController();
    const read = new DesktopTransport(origin, 'tok', () => {}).file('f', leaving.signal, 32 * mb);
    await vi.waitFor(() => expect(bridge.callsTo('service_get')).toHaveLength(1));
    leaving.abort();
    answer({ status: 200, held: 'n1' });
    await expect(read).rejects.toThrow();
    expect(bridge.callsTo('service_get_end')).toEqual([{ transfer: bridge.callsTo('service_get')[0].transfer }]);
  });
});

describe('an image by its address', () => {
  it('is read natively, unsigned, on the service origin only', async () => {
    const urls = pageFetches({ n1: 'icon' });
    const bridge = installFakeBridge().handle('service_get', () => ({ status: 200, held: 'n1' }));
    const signal = new AbortController().signal;
    const bytes = async (loaded: Uint8Array | Blob) => (loaded instanceof Blob ? loaded.text() : Buffer.from(loaded).toString());

    expect(await bytes(await addressSource(`${origin}/api/favicon?domain=x.pt#a`).load(32 * mb, signal))).toBe('icon');
    expect(bridge.callsTo('service_get')).toEqual([{ transfer: expect.any(String), path: '/api/favicon?domain=x.pt', signed: false, maxBytes: 32 * mb }]);

    await addressSource(`${origin}/img/a|b.png?v=[1]`).load(32 * mb, signal);
    expect(bridge.callsTo('service_get')[1].path).toBe('/img/a%7Cb.png?v=%5B1%5D');
    // An icon asks for no more than its own bound.
    await iconSource(`${origin}/api/mcp/logos/x.svg`).load(32 * mb, signal);
    expect(bridge.callsTo('service_get')[2]).toMatchObject({ path: '/api/mcp/logos/x.svg', maxBytes: iconMaxBytes });
    expect(await bytes(await addressSource('https://cdn.example/a.png').load(32 * mb, signal))).toBe('pela página');
    expect(await bytes(await addressSource('/marca/a.png').load(32 * mb, signal))).toBe('pela página');
    bridge.handle('service_get', () => ({ tooBig: true }));
    await expect(addressSource(`${origin}/img/b.png`).load(32 * mb, signal)).rejects.toBeInstanceOf(TooManyBytes);
    expect(urls).toEqual(['/__held/n1', '/__held/n1', '/__held/n1', 'https://cdn.example/a.png', '/marca/a.png']);
  });
});
