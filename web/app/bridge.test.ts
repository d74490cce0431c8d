import { describe, expect, it, vi } from 'vitest';
import { decodedBytes, installFakeBridge } from '../test/fake-bridge';
import { Channel, insideDesktop, invoke, listen } from './bridge';

describe('invoke', () => {
  it('answers the value, the bytes or the failure text unchanged', async () => {
    const bridge = installFakeBridge()
      .handle('token_get', () => 'abc')
      .handle('code_environment', () => undefined)
      .handle('code_read_bytes', () => new Uint8Array([0, 255, 7]))
      .handle('token_set', () => {
        throw new Error('  Não foi possível guardar: acesso negado ');
      });
    expect(await invoke('token_get')).toBe('abc');
    expect(await invoke('code_environment')).toBeNull();
    const bytes = await invoke('code_read_bytes', { root: '/p', path: 'a.bin' });
    expect(bytes).toBeInstanceOf(Uint8Array);
    expect([...(bytes as Uint8Array)]).toEqual([0, 255, 7]);
    await expect(invoke('token_set', { token: 'x' })).rejects.toThrow(
      new Error('  Não foi possível guardar: acesso negado '),
    );
    expect(bridge.calls.map((c) => c.cmd)).toEqual(['token_get', 'code_environment', 'code_read_bytes', 'token_set']);
    expect(bridge.callsTo('code_read_bytes')).toEqual([{ root: '/p', path: 'a.bin' }]);
  });

  it('sends channels by id and byte arrays as base64, at any depth', async () => {
    const bridge = installFakeBridge().handle('plugin:fs|write_file', () => null).handle('code_browser_open', () => 1);
    await invoke('plugin:fs|write_file', { path: '/tmp/x', data: new Uint8Array([104, 105]) });
    expect([...decodedBytes(bridge.callsTo('plugin:fs|write_file')[0].data)]).toEqual([104, 105]);
    const channel = new Channel();
    await invoke('code_browser_open', { options: { events: channel } });
    expect(bridge.callsTo('code_browser_open')[0]).toEqual({ options: { events: { __channel: channel.id } } });
  });

  it('rejects outside the desktop, where insideDesktop is false', async () => {
    installFakeBridge().outside();
    expect(insideDesktop()).toBe(false);
    await expect(invoke('token_get')).rejects.toThrow();
  });
});

describe('Channel', () => {
  it('delivers messages in order, keeping those that arrive before a handler', () => {
    const bridge = installFakeBridge();
    const received: unknown[] = [];
    const channel = new Channel<number>();
    bridge.deliver(channel.id, 1);
    bridge.deliver(channel.id, 2);
    channel.onmessage = (n) => received.push(n);
    bridge.deliver(channel.id, 3);
    channel.close();
    bridge.deliver(channel.id, 4);
    expect(received).toEqual([1, 2, 3]);
  });
});

describe('listen', () => {
  it('subscribes natively once per event and unsubscribes with the last handler', async () => {
    const bridge = installFakeBridge();
    const first = vi.fn();
    const second = vi.fn();
    const stopFirst = await listen('vebo://resize', first);
    const stopSecond = await listen('vebo://resize', second);
    expect(bridge.callsTo('plugin:event|listen')).toEqual([{ event: 'vebo://resize' }]);

    bridge.emit('vebo://resize', { width: 800, height: 600 });
    expect(first).toHaveBeenCalledWith({ width: 800, height: 600 });
    expect(second).toHaveBeenCalledTimes(1);

    stopFirst();
    stopFirst();
    expect(bridge.callsTo('plugin:event|unlisten')).toEqual([]);
    bridge.emit('vebo://resize', {});
    expect(first).toHaveBeenCalledTimes(1);
    stopSecond();
    expect(bridge.callsTo('plugin:event|unlisten')).toEqual([{ event: 'vebo://resize' }]);
  });

  it('rejects and keeps no handler when the native side refuses', async () => {
    const bridge = installFakeBridge().handle('plugin:event|listen', () => {
      throw new Error('not allowed');
    });
    const handler = vi.fn();
    await expect(listen('deep-link://new-url', handler)).rejects.toThrow('not allowed');
    window.__vebo?.emit('deep-link://new-url', ['morquelta://auth']);
    expect(handler).not.toHaveBeenCalled();
    bridge.handle('plugin:event|listen', () => null);
    await listen('deep-link://new-url', handler);
    window.__vebo?.emit('deep-link://new-url', ['morquelta://auth']);
    expect(handler).toHaveBeenCalledWith(['morquelta://auth']);
  });
});
