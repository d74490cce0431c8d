import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { describe, expect, it, vi } from 'vitest';
import { installFakeBridge } from '../../test/fake-bridge';

// The notices are told once per run: each test loads the modules afresh, on an empty copy
// unless it is the next start of the same computer.
async function fresh({ nextStart = false } = {}) {
  vi.resetModules();
  if (!nextStart) globalThis.indexedDB = new IDBFactory();
  const { toast } = await import('../ui/toast');
  const told = vi.spyOn(toast, 'lasting').mockImplementation(() => {});
  return { ...(await import('./kept-values')), ...(await import('./storage-notices')), ...(await import('./kept-copy')), told };
}

// The copy's values as stored in IndexedDB, the start's write check left out.
async function copyHolds(): Promise<Record<string, unknown>> {
  const db = await new Promise<IDBDatabase>((done) => {
    const request = indexedDB.open('vebochat-guardado', 1);
    request.onupgradeneeded = () => request.result.createObjectStore('valores');
    request.onsuccess = () => done(request.result);
  });
  const store = db.transaction('valores').objectStore('valores');
  const [keys, values] = await Promise.all(
    [store.getAllKeys(), store.getAll()].map((r) => new Promise<unknown[]>((done) => (r.onsuccess = () => done(r.result as unknown[])))),
  );
  db.close();
  return Object.fromEntries(keys.map((key, k) => [key, values[k]]).filter(([key]) => key !== 'vebochat.sonda' && key !== 'vebochat.a-frente'));
}

async function writeCopy(values: Record<string, string>): Promise<void> {
  const db = await new Promise<IDBDatabase>((done) => {
    const request = indexedDB.open('vebochat-guardado', 1);
    request.onupgradeneeded = () => request.result.createObjectStore('valores');
    request.onsuccess = () => done(request.result);
  });
  const transaction = db.transaction('valores', 'readwrite');
  for (const [key, value] of Object.entries(values)) transaction.objectStore('valores').put(value, key);
  await new Promise((done) => (transaction.oncomplete = done));
  db.close();
}

// Local storage as the engine gives it when it cannot open or write its file: a write reads back
// at once, and once the storage process refuses it, everything it showed is gone.
function storageThatKeepsNothing() {
  const setItem = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (this: Storage) {
    queueMicrotask(() => Storage.prototype.clear.call(this));
  });
  return () => setItem.mockRestore();
}

const asideValues = () => Object.keys(localStorage).filter((key) => key.includes('.danificado-')).map((key) => [key.split('.danificado-')[0], localStorage.getItem(key)]);

describe('reading a kept JSON value', () => {
  it.each([
    ['a list cut short', '[{"id":"a","cwd":"/p"},{"id":"b","cw', 'damaged'],
    ['text that is no JSON', 'lista', 'damaged'],
    ['an empty text', '', 'damaged'],
    ['a whole list', '[{"id":"a"}]', 'read'],
    ['a whole object', '{"font":"serif"}', 'read'],
  ])('%s', async (_name, text, state) => {
    const { readKeptJson, storageDamagedText, told } = await fresh();
    localStorage.setItem('lista', text);
    expect(readKeptJson('lista').state).toBe(state);
    if (state === 'damaged') {
      // Kept under another key, gone from its own, and told.
      expect(asideValues()).toEqual([['lista', text]]);
      expect(localStorage.getItem('lista')).toBeNull();
      expect(told).toHaveBeenCalledWith(storageDamagedText);
    } else {
      expect(asideValues()).toEqual([]);
      expect(localStorage.getItem('lista')).toBe(text);
      expect(told).not.toHaveBeenCalled();
    }
  });

  it('reads a missing value as missing, and a list or object of the wrong shape as empty', async () => {
    const { readKeptJson, readKeptList, readKeptObject } = await fresh();
    expect(readKeptJson('nada')).toEqual({ state: 'missing' });
    localStorage.setItem('v', '{"a":1}');
    expect(readKeptList('v')).toEqual([]);
    localStorage.setItem('v', '[1]');
    expect(readKeptObject('v')).toBeNull();
  });
});

describe('keeping a value', () => {
  it('is false and told once when storage throws, or stores nothing and throws nothing', async () => {
    const { keepValue, storageWriteText, checkFolderText, told } = await fresh();
    expect(keepValue('a', '1')).toBe(true);
    // A full disk: the write is taken without a word and nothing reads back.
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {});
    expect(keepValue('b', '2')).toBe(false);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('cheio', 'QuotaExceededError');
    });
    expect(keepValue('c', '3')).toBe(false);
    // What to do, naming the folder the native side reads.
    await vi.waitFor(() => expect(told.mock.calls).toEqual([[`${storageWriteText} ${checkFolderText(null)}`]]));
  });

  it('comes back from its copy when local storage lost everything, and the copy follows what local storage holds', async () => {
    const { keepValue, restoreKeptValues, storageRestoredText, told } = await fresh();
    // Stored before there was a copy: copied at the start; an earlier version's long record is not.
    localStorage.setItem('antes', 'sem cópia');
    localStorage.setItem('vebocode.sessao.ana/s0', 'x'.repeat(70_000));
    await restoreKeptValues();
    keepValue('vebocode.workspace.ana', '[{"id":"s1","cwd":"/p"}]');
    keepValue('vb-draft-nova', 'meio escrito');
    keepValue('tema', 'dark');
    keepValue('apagado', 'x');
    keepValue('apagado', null);
    // Written past the copy: the next start copies it.
    localStorage.setItem('tema', 'light');
    await restoreKeptValues();
    // A key missing while others are there was removed, not lost: it stays away.
    localStorage.removeItem('vb-draft-nova');
    await restoreKeptValues();
    expect(localStorage.getItem('vb-draft-nova')).toBeNull();
    expect(told).not.toHaveBeenCalled();

    // All of it lost, as when the engine threw its database away: back, and said once.
    localStorage.clear();
    await restoreKeptValues();
    expect(localStorage.getItem('vebocode.workspace.ana')).toBe('[{"id":"s1","cwd":"/p"}]');
    expect(localStorage.getItem('vb-draft-nova')).toBe('meio escrito');
    expect(localStorage.getItem('tema')).toBe('light');
    expect(localStorage.getItem('apagado')).toBeNull();
    expect(localStorage.getItem('antes')).toBe('sem cópia');
    expect(localStorage.getItem('vebocode.sessao.ana/s0')).toBeNull();
    expect(told.mock.calls).toEqual([[storageRestoredText]]);
  });

  it('serves the copy for the run when local storage keeps nothing, and lets no removal reach it', async () => {
    const { keepValue, restoreKeptValues, storageUnreadableText, told } = await fresh();
    await restoreKeptValues();
    keepValue('vb-draft-nova', 'meio escrito');
    keepValue('tema', 'dark');
    await vi.waitFor(async () => expect(await copyHolds()).toEqual({ 'vb-draft-nova': 'meio escrito', tema: 'dark' }));

    // The next start: the engine cannot open its file.
    const { keepValue: keepNext, readKept: readNext, restoreKeptValues: restoreNext, told: toldNext } = await fresh({ nextStart: true });
    // What it still showed before the first write (a read-only folder) is served too.
    localStorage.clear();
    localStorage.setItem('letra', 'mono');
    const restoreStorage = storageThatKeepsNothing();
    installFakeBridge().handle('storage_problem', () => ({ folder: '/dados/app', advice: null }));
    await restoreNext();
    expect(readNext('vb-draft-nova')).toBe('meio escrito');
    expect(readNext('tema')).toBe('dark');
    expect(readNext('letra')).toBe('mono');
    // The page writing its empty state, then something new.
    keepNext('vb-draft-nova', null);
    keepNext('tema', 'light');
    expect(readNext('vb-draft-nova')).toBeNull();
    await vi.waitFor(async () => expect(await copyHolds()).toEqual({ 'vb-draft-nova': 'meio escrito', tema: 'light' }));
    await vi.waitFor(() =>
      expect(toldNext.mock.calls).toEqual([
        [`${storageUnreadableText} Verifica as permissões da pasta da app (/dados/app) e se há espaço livre no disco.`],
      ]),
    );
    restoreStorage();
    expect(told).not.toHaveBeenCalled();
  });

  it.each([
    ['damaged: set aside and made anew', '/dados/app/webview-damaged/8E87.damaged-1', 'rebuilt'],
    ['refused by the native side (the disk is at fault)', null, 'failing'],
  ])('a copy that cannot be opened while local storage works: %s', async (_name, aside, outcome) => {
    const { restoreKeptValues, copyRebuiltText, copyFailingText, told } = await fresh();
    localStorage.setItem('tema', 'dark');
    await writeCopy({ antigo: 'x' });
    const open = vi.spyOn(indexedDB, 'open').mockImplementationOnce(() => {
      throw new DOMException('Unable to open database file on disk', 'UnknownError');
    });
    const bridge = installFakeBridge()
      .handle('storage_set_aside_database', () => {
        // The damaged files moved away: the engine opens a new database.
        if (aside) globalThis.indexedDB = new IDBFactory();
        return aside;
      })
      .handle('storage_problem', () => ({ folder: '/dados/app', advice: 'o disco está cheio. Liberta espaço no disco e tenta novamente.' }));
    await restoreKeptValues();
    expect(bridge.callsTo('storage_set_aside_database')).toEqual([{ name: 'vebochat-guardado' }]);
    open.mockRestore();
    if (outcome === 'rebuilt') {
      // Made anew at this start from what local storage holds.
      expect(await copyHolds()).toEqual({ tema: 'dark' });
      await vi.waitFor(() => expect(told.mock.calls).toEqual([[copyRebuiltText(aside!)]]));
    } else {
      await vi.waitFor(() =>
        expect(told.mock.calls).toEqual([[`${copyFailingText} O disco está cheio. Liberta espaço no disco e tenta novamente.`]]),
      );
    }
  });

  it('tells at start when neither local storage nor the copy can be used, and then says nothing more of writes', async () => {
    const { keepValue, restoreKeptValues, storageStartText, checkFolderText, told } = await fresh();
    vi.spyOn(indexedDB, 'open').mockImplementation(() => {
      throw new DOMException('só de leitura', 'UnknownError');
    });
    storageThatKeepsNothing();
    await restoreKeptValues();
    keepValue('a', '1');
    await vi.waitFor(() => expect(told.mock.calls).toEqual([[`${storageStartText} ${checkFolderText(null)}`]]));
  });
});

// One start of the app on the same computer: how local storage and its copy fare, what the page
// shows of `shown`'s keys once started, and what the user then changes (null: removed).
type Start = 'normal' | 'read-only' | 'fills up' | 'copy damaged';
type Values = Record<string, string | null>;

async function startOnce(start: Start, writes: Values): Promise<Values> {
  const { keepValue, readKept, restoreKeptValues, copiesWritten } = await fresh({ nextStart: true });
  const bridge = installFakeBridge().handle('storage_problem', () => ({ folder: '/dados/app', advice: null }));
  // A read-only folder: the engine's file stays as it was, whatever the page wrote.
  const onDisk = { ...localStorage };
  const stopKeepingNothing = start === 'read-only' ? storageThatKeepsNothing() : () => {};
  if (start === 'copy damaged') {
    vi.spyOn(indexedDB, 'open').mockImplementationOnce(() => {
      throw new DOMException('Unable to open database file on disk', 'UnknownError');
    });
    bridge.handle('storage_set_aside_database', () => {
      globalThis.indexedDB = new IDBFactory();
      return '/dados/app/webview-damaged/1.damaged-1';
    });
  }
  await restoreKeptValues();
  const shown = Object.fromEntries(['tema', 'rascunho'].map((key) => [key, readKept(key)]));
  // A disk that fills up during the run: writes are taken without a word and nothing reads back.
  if (start === 'fills up') vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {});
  for (const [key, value] of Object.entries(writes)) keepValue(key, value);
  await copiesWritten();
  vi.restoreAllMocks();
  stopKeepingNothing();
  if (start === 'read-only') {
    localStorage.clear();
    for (const [key, value] of Object.entries(onDisk)) localStorage.setItem(key, value);
  }
  return shown;
}

describe('the newest value across starts', () => {
  const first: Values = { tema: 'dark', rascunho: 'primeiro' };
  const changed: Values = { tema: 'light', rascunho: 'escrito sem disco' };
  it.each<[string, [Start, Values, Values][]]>([
    ['normal starts', [['normal', {}, first], ['normal', first, { rascunho: null }], ['normal', { tema: 'dark', rascunho: null }, {}]]],
    [
      'a read-only run, then normal ones',
      [['normal', {}, first], ['read-only', first, changed], ['normal', changed, {}], ['normal', changed, {}]],
    ],
    [
      'two read-only runs, a removal in the second',
      [
        ['normal', {}, first],
        ['read-only', first, changed],
        ['read-only', changed, { tema: null, rascunho: 'mais' }],
        ['normal', { tema: null, rascunho: 'mais' }, {}],
        ['normal', { tema: null, rascunho: 'mais' }, {}],
      ],
    ],
    [
      'a disk that fills up during a run',
      [['normal', {}, first], ['fills up', first, changed], ['normal', changed, { rascunho: 'depois' }], ['normal', { ...changed, rascunho: 'depois' }, {}]],
    ],
    [
      'a damaged copy made anew, then a read-only run',
      [['normal', {}, first], ['copy damaged', first, {}], ['read-only', first, changed], ['normal', changed, {}]],
    ],
  ])('%s', async (_sequence, starts) => {
    globalThis.indexedDB = new IDBFactory();
    for (const [start, shown, writes] of starts) {
      expect({ start, shown: await startOnce(start, writes) }).toEqual({ start, shown: { tema: null, rascunho: null, ...shown } });
    }
  });
});
