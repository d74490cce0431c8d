import { describe, expect, it, vi } from 'vitest';
import { installFakeBridge } from '../../test/fake-bridge';
import { clientHeaderValue } from '../desktop/client-header';
import {
  checkFailedText,
  createUpdateManager,
  downloadProgressText,
  feedInvalidText,
  feedMissingText,
  feedStatusText,
  installFailedText,
  updateErrorText,
  updaterBridge,
  type DownloadEvent,
  type FoundUpdate,
  type UpdaterBridge,
  type UpdateState,
} from './update-manager';
import { updateStatusText } from './UpdateSettingsBlock';

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((ok, fail) => ((resolve = ok), (reject = fail)));
  return { promise, resolve, reject };
}

function update(install: (onEvent: (e: DownloadEvent) => void) => Promise<void> = async () => {}): FoundUpdate {
  return { version: '0.7.0', currentVersion: '0.6.6', body: 'Notas', downloadAndInstall: install };
}

function fakeBridge(overrides: Partial<UpdaterBridge> = {}): UpdaterBridge {
  return { ativo: () => true, procurar: async () => null, reiniciar: async () => {}, ...overrides };
}

describe('UpdateManager', () => {
  it('lets a second request join the running check, and installs right after a visible check finds an update', async () => {
    const check = deferred<FoundUpdate | null>();
    const procurar = vi.fn(() => check.promise);
    let events!: (e: DownloadEvent) => void;
    const install = deferred<void>();
    const manager = createUpdateManager('0.6.6', fakeBridge({ procurar }));
    const seen: UpdateState[] = [];
    manager.subscrever(() => seen.push(manager.estado()));

    const silent = manager.verificar({ silenciosa: true });
    const visible = manager.consultarEInstalar();
    expect(procurar).toHaveBeenCalledTimes(1);
    check.resolve(
      update((onEvent) => {
        events = onEvent;
        return install.promise;
      }),
    );
    expect(await silent).toEqual({ fase: 'disponivel', versao: '0.7.0', notas: 'Notas' });
    await vi.waitFor(() => expect(manager.estado().fase).toBe('a-descarregar'));
    events({ event: 'Started', data: { contentLength: 1000 } });
    events({ event: 'Progress', data: { chunkLength: 1500 } });
    expect(manager.estado()).toEqual({ fase: 'a-descarregar', versao: '0.7.0', recebido: 1500, total: 1000 });
    expect(downloadProgressText(manager.estado() as never)).toBe('A descarregar a versão 0.7.0… 100 %');
    events({ event: 'Finished' });
    expect(manager.estado()).toEqual({ fase: 'a-instalar', versao: '0.7.0' });
    install.resolve();
    expect(await visible).toEqual({ fase: 'pronta', versao: '0.7.0' });
    // A late progress message does not undo the outcome, and checks stop once installed.
    events({ event: 'Progress', data: { chunkLength: 1 } });
    expect(await manager.verificar()).toEqual({ fase: 'pronta', versao: '0.7.0' });
    expect(procurar).toHaveBeenCalledTimes(1);
    expect(seen.map((s) => s.fase)).toEqual([
      'a-verificar',
      'disponivel',
      'a-descarregar',
      'a-descarregar',
      'a-descarregar',
      'a-instalar',
      'pronta',
    ]);
  });

  it('shows no total for a zero or missing content length', async () => {
    let events!: (e: DownloadEvent) => void;
    const manager = createUpdateManager(
      '0.6.6',
      fakeBridge({ procurar: async () => update((onEvent) => ((events = onEvent), new Promise(() => {}))) }),
    );
    await manager.verificar();
    void manager.instalar();
    events({ event: 'Started', data: { contentLength: 0 } });
    events({ event: 'Progress', data: { chunkLength: 10 } });
    expect(manager.estado()).toEqual({ fase: 'a-descarregar', versao: '0.7.0', recebido: 10 });
    expect(updateStatusText(manager.estado(), false)).toBe('A descarregar a versão 0.7.0…');
  });

  it('hides silent checks: failure or nothing new brings the state back', async () => {
    const manager = createUpdateManager('0.6.6', fakeBridge({ procurar: async () => null }));
    expect(await manager.verificar({ silenciosa: true })).toEqual({ fase: 'inativa' });
    expect(await manager.instalar()).toEqual({ fase: 'inativa' });
    expect(await manager.verificar()).toEqual({ fase: 'em-dia', versaoAtual: '0.6.6' });
    const failing = createUpdateManager('0.6.6', fakeBridge({ procurar: () => Promise.reject(new Error('offline')) }));
    expect(await failing.verificar({ silenciosa: true })).toEqual({ fase: 'inativa' });
  });

  it('gives the check, install, signature and restart texts', async () => {
    const check = createUpdateManager('0.6.6', fakeBridge({ procurar: () => Promise.reject(new Error('dns')) }));
    expect(await check.verificar()).toEqual({
      fase: 'erro',
      mensagem: 'Não foi possível procurar atualizações. Verifica a ligação e tenta novamente.',
    });
    let tries = 0;
    const failed = createUpdateManager(
      '0.6.6',
      fakeBridge({ procurar: async () => update(() => (tries++, Promise.reject('disk full'))) }),
    );
    await failed.verificar();
    expect(await failed.instalar()).toEqual({
      fase: 'erro',
      mensagem: 'Não foi possível instalar a atualização. Tenta novamente mais tarde.',
    });
    // The update stays kept, so the install can be tried again.
    expect(await failed.instalar()).toMatchObject({ fase: 'erro' });
    expect(tries).toBe(2);
    const restart = createUpdateManager('0.6.6', fakeBridge({ reiniciar: () => Promise.reject(new Error('no')) }));
    await restart.reiniciar();
    expect(restart.estado()).toEqual({ fase: 'erro', mensagem: 'Não foi possível reiniciar. Fecha e volta a abrir o VeboChat.' });

    const signature = 'A atualização não passou a verificação de assinatura e não foi instalada.';
    expect(updateErrorText(new Error('MiniSign: bad key'), 'instalar')).toBe(signature);
    expect(updateErrorText('invalid Signature', 'verificar')).toBe(signature);
    expect(updateErrorText({ message: 'signature' }, 'verificar')).toBe(
      'Não foi possível procurar atualizações. Verifica a ligação e tenta novamente.',
    );
  });

  // Only a request that failed on the way blames the connection; an answer of the feed says what it was.
  it.each([
    ['request to https://a.example/latest.json failed: Could not resolve host: a.example', checkFailedText],
    ['https://a.example/latest.json answered with status 404', feedMissingText],
    ['could not read the update feed: https://a.example/latest.json answered with status 503', feedStatusText('503')],
    ['could not read the update feed: the update feed at https://a.example/latest.json is not valid JSON', feedInvalidText],
    ['the update feed has no entry for linux-x86_64', feedInvalidText],
  ])('a failed check of %j reads as its cause', (native, text) => {
    expect(updateErrorText(new Error(native), 'verificar')).toBe(text);
    expect(updateErrorText(new Error(native), 'instalar')).toBe(installFailedText);
  });

  it('does nothing outside the desktop host', async () => {
    const procurar = vi.fn(async () => null);
    const manager = createUpdateManager('0.6.6', fakeBridge({ ativo: () => false, procurar }));
    expect(await manager.verificar()).toEqual({ fase: 'inativa' });
    expect(procurar).not.toHaveBeenCalled();
  });
});

describe('the updater bridge', () => {
  it('checks with the client header and installs through a progress channel', async () => {
    const bridge = installFakeBridge()
      .handle('plugin:updater|check', () => ({ rid: 7, version: '0.7.0', currentVersion: '0.6.6', date: null, body: '' }))
      .handle('plugin:updater|download_and_install', (args) => {
        const channel = (args.onEvent as { __channel: number }).__channel;
        bridge.deliver(channel, { event: 'Started', data: { contentLength: 4 } });
        bridge.deliver(channel, { event: 'Finished' });
        return null;
      });
    const found = await updaterBridge.procurar();
    expect(bridge.callsTo('plugin:updater|check')).toEqual([{ timeout: 30000, headers: [['x-vebo-client', clientHeaderValue]] }]);
    const events: DownloadEvent[] = [];
    await found!.downloadAndInstall((e) => events.push(e));
    expect(bridge.callsTo('plugin:updater|download_and_install')[0].rid).toBe(7);
    expect(events.map((e) => e.event)).toEqual(['Started', 'Finished']);
  });
});
