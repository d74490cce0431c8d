// A native save that runs for a while shows how far it got and stops with "Cancelar"; a quick
// one never shows.
import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { installFakeBridge } from '../../test/fake-bridge';
import { SavesInProgress, saveShowDelayMs } from './SavesInProgress';
import { saveServicePath } from './service-save';

const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));

describe('SavesInProgress', () => {
  it('shows a long save with its bytes and bar, and stops it with Cancelar', async () => {
    let finish: (reply: unknown) => void = () => {};
    const bridge = installFakeBridge()
      .handle('service_save', (args) => {
        const channel = (args.onProgress as { __channel: number }).__channel;
        bridge.deliver(channel, { received: 0, total: 4_194_304 });
        bridge.deliver(channel, { received: 1_572_864, total: 4_194_304 });
        return new Promise((done) => (finish = done));
      })
      .handle('service_save_stop', () => {
        finish({ saved: false });
        return null;
      });
    render(<SavesInProgress />);
    const saved = saveServicePath('/api/work/files/s1/grande.bin', 'grande.bin');

    const stop = await screen.findByRole('button', { name: 'Cancelar a transferência de grande.bin' }, { timeout: saveShowDelayMs + 2000 });
    expect(screen.getByText('1,5 MB de 4 MB')).toBeTruthy();
    expect((screen.getByRole('progressbar') as HTMLProgressElement).value).toBe(1_572_864);

    fireEvent.click(stop);
    await act(async () => {
      await expect(saved).resolves.toBeNull();
    });
    expect(bridge.callsTo('service_save_stop')).toEqual([{ saveId: bridge.callsTo('service_save')[0].saveId }]);
    expect(screen.queryByRole('button', { name: /Cancelar/ })).toBeNull();
  });

  it('shows no bar for a body of unknown length, and nothing for a quick save', async () => {
    let finish: (reply: unknown) => void = () => {};
    const bridge = installFakeBridge().handle('service_save', (args) => {
      bridge.deliver((args.onProgress as { __channel: number }).__channel, { received: 2048, total: null });
      return new Promise((done) => (finish = done));
    });
    render(<SavesInProgress />);
    const endless = saveServicePath('/api/files/f1', 'sem-fim.bin');
    expect(await screen.findByText('2 KB', {}, { timeout: saveShowDelayMs + 2000 })).toBeTruthy();
    expect(screen.queryByRole('progressbar')).toBeNull();
    await act(async () => {
      finish({ saved: true });
      await endless;
    });

    bridge.handle('service_save', (args) => {
      bridge.deliver((args.onProgress as { __channel: number }).__channel, { received: 10, total: 10 });
      return { saved: true };
    });
    await act(async () => {
      await saveServicePath('/api/files/f2', 'pequeno.txt');
      await pause(saveShowDelayMs + 100);
    });
    expect(screen.queryByRole('region', { name: 'Transferências em curso' })).toBeNull();
  });
});
