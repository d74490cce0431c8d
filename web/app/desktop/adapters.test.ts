import { afterEach, describe, expect, it, vi } from 'vitest';
import { decodedBytes, installFakeBridge } from '../../test/fake-bridge';
import { FakeService, jsonResponse } from '../../test/fake-service';
import { toast } from '../ui/toast';
import { buildClientHeader, clientHeaderValue, platformId } from './client-header';
import { clearToken, loadToken, saveToken, saveTokenFailedText, signOutDevice } from './credentials';
import { DesktopTransport, sessionExpiredText } from './desktop-transport';
import { interceptOutsideLinks, openOnWeb } from './open-url';
import { DesktopPlatformAdapter, downloadFileName } from './platform-adapter';
import { noSpaceText } from './service-save';

afterEach(() => vi.unstubAllGlobals());

const origin = 'https://svc.example';

describe('the client header', () => {
  it.each([
    ['MacIntel', 'macos'],
    ['Win32 on a mAc', 'macos'],
    ['Win32', 'windows'],
    ['Linux x86_64', 'linux'],
    ['', 'desktop'],
    ['FreeBSD', 'desktop'],
  ])('names %j as %s', (platform, id) => {
    expect(platformId(platform)).toBe(id);
  });

  it.each([
    ['vebochat-desktop', '0.6.6', 'linux', 'vebochat-desktop/0.6.6 (linux)'],
    ['a b', '   ', '', 'a-b/- (?)'],
    ['café crème', '1.0\t\n', 'os 😀 x', 'caf-cr-me/1.0- (os-x)'],
    ['n'.repeat(70), '1', 'linux', `${'n'.repeat(64)}/1 (linux)`],
  ])('cleans %j, %j, %j', (name, version, os, value) => {
    expect(buildClientHeader(name, version, os)).toBe(value);
  });
});

describe('DesktopTransport', () => {
  function capture(status = 200) {
    const calls: { url: string; headers: Record<string, string> }[] = [];
    vi.stubGlobal(
      'fetch',
      vi.fn(async (url: string, init: RequestInit) => {
        calls.push({ url, headers: init.headers as Record<string, string> });
        return new Response('{}', { status });
      }),
    );
    return calls;
  }

  it('sends the credential, then the client header, then the caller headers, which win', async () => {
    const calls = capture();
    const transport = new DesktopTransport(origin, 'tok', () => {});
    await transport.request('/api/x', { headers: { 'Content-Type': 'application/json', 'X-Vebo-Client': 'mine' } });
    transport.setToken('novo');
    await transport.request('/api/y', { headers: new Headers({ accept: 'text/plain' }) });
    expect(calls[0].url).toBe(`${origin}/api/x`);
    expect(Object.entries(calls[0].headers)).toEqual([
      ['authorization', 'Bearer tok'],
      ['x-vebo-client', 'mine'],
      ['content-type', 'application/json'],
    ]);
    expect(Object.entries(calls[1].headers)).toEqual([
      ['authorization', 'Bearer novo'],
      ['x-vebo-client', clientHeaderValue],
      ['accept', 'text/plain'],
    ]);
  });

  it('signs out before it rejects a 401, and returns other failures unchanged', async () => {
    capture(401);
    const order: string[] = [];
    const transport = new DesktopTransport(origin, 'tok', () => order.push('signed out'));
    await transport.request('/api/me').catch((error: Error) => order.push(error.message));
    expect(order).toEqual(['signed out', sessionExpiredText]);

    capture(500);
    const other = new DesktopTransport(origin, 'tok', () => order.push('again'));
    expect((await other.request('/api/me')).status).toBe(500);
    await expect(other.models()).rejects.toMatchObject({ name: 'ErroDoServidor', status: 500 });
    expect(order).toHaveLength(2);
  });

  it('warms up as the desktop and puts the origin in front of service paths only', () => {
    const transport = new DesktopTransport(origin, 'tok', () => {});
    expect(transport.origemDoAquecimento).toBe('desktop');
    expect(transport.enderecoNoServidor('/api/files/1')).toBe(`${origin}/api/files/1`);
    expect(transport.enderecoNoServidor('https://cdn.example/a.png')).toBe('https://cdn.example/a.png');
  });
});

describe('the credential wrappers', () => {
  it('reads a stored credential, and no credential with the failure text when the command fails', async () => {
    const bridge = installFakeBridge().handle('token_get', () => 'abc');
    expect(await loadToken()).toEqual({ token: 'abc', readError: null });
    bridge.handle('token_get', () => 42);
    expect(await loadToken()).toEqual({ token: null, readError: null });
    bridge.handle('token_get', () => {
      throw new Error('keyring locked');
    });
    expect(await loadToken()).toEqual({ token: null, readError: 'keyring locked' });
  });

  it('passes the failure text of token_set on, and the fixed message when it is empty', async () => {
    const bridge = installFakeBridge().handle('token_set', () => {
      throw new Error('Credencial inválida.');
    });
    await expect(saveToken('t')).rejects.toThrow('Credencial inválida.');
    bridge.handle('token_set', () => {
      throw new Error('');
    });
    await expect(saveToken('t')).rejects.toThrow(saveTokenFailedText);
    expect(bridge.callsTo('token_set')[0]).toEqual({ token: 't' });
  });

  it('never fails on clearing or on the device sign-out', async () => {
    installFakeBridge().handle('token_clear', () => {
      throw new Error('gone');
    });
    await expect(clearToken()).resolves.toBeUndefined();
    const failing = vi.fn(async () => {
      throw new TypeError('offline');
    });
    await expect(signOutDevice(origin, 'tok', failing)).resolves.toBeUndefined();
    expect(failing).toHaveBeenCalledWith(`${origin}/api/auth/device/current`, expect.objectContaining({
      method: 'DELETE',
      headers: { authorization: 'Bearer tok' },
    }));
  });
});

describe('openOnWeb', () => {
  function setUp(handoff: () => Response, openerFails = false) {
    const service = new FakeService().on('POST', '/api/auth/handoff', handoff);
    vi.stubGlobal('fetch', service.fetch);
    const opened: string[] = [];
    installFakeBridge().handle('plugin:opener|open_url', ({ url }) => {
      opened.push(String(url));
      if (openerFails && opened.length === 1) throw new Error('no browser');
    });
    return { service, opened };
  }

  it('opens the signed-in page through a one-time code', async () => {
    const { service, opened } = setUp(() => jsonResponse({ code: 'a b' }));
    await openOnWeb(origin, 'tok', '/library?x=1');
    expect(service.last().headers.authorization).toBe('Bearer tok');
    expect(opened).toEqual([`${origin}/desktop-open?code=a%20b&to=%2Flibrary%3Fx%3D1`]);
  });

  it.each([
    ['the handoff is refused', () => jsonResponse({}, { status: 401 }), false],
    ['the browser cannot open the handoff page', () => jsonResponse({ code: 'c' }), true],
  ])('falls back to the plain page when %s', async (_name, handoff, openerFails) => {
    const { opened } = setUp(handoff, openerFails);
    await expect(openOnWeb(origin, '', '/pricing')).resolves.toBeUndefined();
    expect(opened.at(-1)).toBe(`${origin}/pricing`);
  });

  it.each(['//elsewhere.example/x', '/\\elsewhere.example', 'https://elsewhere.example', 'pricing'])(
    'opens nothing for %j, which is no path of the service',
    async (path) => {
      const { service, opened } = setUp(() => jsonResponse({ code: 'c' }));
      await openOnWeb(origin, 'tok', path);
      expect(service.requests).toHaveLength(0);
      expect(opened).toEqual([]);
    },
  );
});

describe('outside links', () => {
  it.each([
    ['https://elsewhere.example/a', true],
    ['mailto:ajuda@vebochat.test', true],
    [`${location.origin}/interno`, false],
    ['/relativo', false],
    ['tel:+351000', false],
    [null, false],
  ])('a click on %j opens outside: %s', async (href, outside) => {
    const opened: string[] = [];
    const stop = interceptOutsideLinks(document, async (url) => void opened.push(url));
    const link = document.createElement('a');
    if (href !== null) link.setAttribute('href', href);
    const inner = link.appendChild(document.createElement('span'));
    document.body.append(link);
    const event = new MouseEvent('click', { bubbles: true, cancelable: true });
    inner.dispatchEvent(event);
    stop();
    link.remove();
    expect(event.defaultPrevented).toBe(outside);
    expect(opened).toEqual(outside ? [new URL(href!).href] : []);
  });
});

describe('DesktopPlatformAdapter', () => {
  function adapter() {
    return new DesktopPlatformAdapter({ navigate() {}, replaceUrl() {}, pathname: '/chat', baseUrl: origin, token: 'tok' });
  }

  it('refuses a download from another host without sending anything', () => {
    const errors = vi.spyOn(toast, 'error').mockImplementation(() => {});
    const fetchSpy = vi.fn();
    vi.stubGlobal('fetch', fetchSpy);
    adapter().download('https://elsewhere.example/f.pdf');
    expect(errors).toHaveBeenCalledWith('O ficheiro não pertence ao servidor VeboChat.');
    expect(fetchSpy).not.toHaveBeenCalled();
  });

  it('offers an export under the conversation name of its format and writes its bytes', async () => {
    const service = new FakeService().on('GET', '/api/conversations/c1/export', () => new Response('# Olá'));
    vi.stubGlobal('fetch', service.fetch);
    const bridge = installFakeBridge()
      .handle('plugin:dialog|save', () => '/home/u/Transferências/c.json')
      .handle('plugin:fs|write_file', () => null);
    adapter().download('/api/conversations/c1/export?format=json', { title: 'Exportar conversa', folder: 'documents' });
    await vi.waitFor(() => expect(bridge.callsTo('plugin:fs|write_file')).toHaveLength(1));
    expect(service.last().headers).toEqual({ authorization: 'Bearer tok' });
    expect(bridge.callsTo('plugin:dialog|save')).toEqual([
      { options: { title: 'Exportar conversa', folder: 'documents', defaultPath: 'conversa.json' } },
    ]);
    const [write] = bridge.callsTo('plugin:fs|write_file');
    expect(write.path).toBe('/home/u/Transferências/c.json');
    expect(new TextDecoder().decode(decodedBytes(write.data))).toBe('# Olá');
  });

  it('names downloads from the reply, else by the format', () => {
    const named = new Response('', { headers: { 'content-disposition': 'attachment; filename="relatório final.pdf"' } });
    expect(downloadFileName(named, '/x')).toBe('relatório final.pdf');
    expect(downloadFileName(new Response(''), '/e?format=json')).toBe('conversa.json');
    expect(downloadFileName(new Response(''), '/e?format=pdf')).toBe('conversa.pdf');
    expect(downloadFileName(new Response(''), '/e?format=docx')).toBe('conversa.md');
    expect(downloadFileName(new Response(''), 'https://svc.example/e')).toBe('conversa.md');
  });

  // The native side saves a file of the service: a cancel is silent, a refusal of the service
  // shows its error, and any other failure (the transfer, a full disk) the save failure.
  it.each([
    ['saved', () => ({ saved: true }), null],
    ['cancelled', () => ({ saved: false }), null],
    ['refused by the service', () => ({ status: 404, body: '{"error":"Ficheiro não encontrado."}', contentType: 'application/json' }), 'Ficheiro não encontrado.'],
    ['failed natively', () => { throw new Error('could not write /x: Input/output error (os error 5)'); }, 'Não foi possível guardar o ficheiro. Tenta novamente.'],
    ['the disk filled', () => { throw new Error(noSpaceText); }, noSpaceText],
  ])('saves a file of the service natively: %s', async (_what, reply, shown) => {
    const errors = vi.spyOn(toast, 'error').mockImplementation(() => {});
    const bridge = installFakeBridge().handle('service_save', reply);
    await expect(adapter().saveServiceFile('a b/c', 'relatório.pdf')).resolves.toBe(true);
    expect(bridge.callsTo('service_save')).toMatchObject([{ path: '/api/files/a%20b%2Fc', name: 'relatório.pdf', client: clientHeaderValue }]);
    expect(errors.mock.calls).toEqual(shown ? [[shown]] : []);
  });

  it('leaves a file of the service to the page outside the desktop', async () => {
    installFakeBridge().outside();
    await expect(adapter().saveServiceFile('f1', 'x.pdf')).resolves.toBe(false);
  });

  it('suggests a saved name without folder separators, writes nothing on cancel, and reports failures', async () => {
    const errors = vi.spyOn(toast, 'error').mockImplementation(() => {});
    const bridge = installFakeBridge().handle('plugin:dialog|save', () => null);
    await adapter().saveBlob(new Blob(['x']), 'a/b\\c.txt');
    expect(bridge.callsTo('plugin:dialog|save')).toEqual([{ options: { title: 'Guardar ficheiro', defaultPath: 'a-b-c.txt' } }]);
    expect(bridge.callsTo('plugin:fs|write_file')).toEqual([]);
    expect(errors).not.toHaveBeenCalled();
    bridge.handle('plugin:dialog|save', () => '/tmp/x.txt');
    await adapter().saveBlob(new Blob(['x']), 'x.txt');
    expect(errors).toHaveBeenCalledWith('Não foi possível guardar o ficheiro. Tenta novamente.');
  });
});
