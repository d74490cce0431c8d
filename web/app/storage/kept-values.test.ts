import 'fake-indexeddb/auto';
import { describe, expect, it, vi } from 'vitest';

// The notices are told once per run: each test loads the modules afresh.
async function fresh() {
  vi.resetModules();
  const { toast } = await import('../ui/toast');
  const told = vi.spyOn(toast, 'error').mockImplementation(() => {});
  return { ...(await import('./kept-values')), ...(await import('./storage-notices')), told };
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
    const { keepValue, storageWriteText, told } = await fresh();
    expect(keepValue('a', '1')).toBe(true);
    // A full disk: the write is taken without a word and nothing reads back.
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {});
    expect(keepValue('b', '2')).toBe(false);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('cheio', 'QuotaExceededError');
    });
    expect(keepValue('c', '3')).toBe(false);
    expect(told.mock.calls).toEqual([[storageWriteText]]);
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

  it('tells at start when the copy cannot be opened, and then says nothing more of writes', async () => {
    const { keepValue, restoreKeptValues, storageStartText, told } = await fresh();
    vi.spyOn(indexedDB, 'open').mockImplementation(() => {
      throw new DOMException('só de leitura', 'UnknownError');
    });
    await restoreKeptValues();
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {});
    keepValue('a', '1');
    expect(told.mock.calls).toEqual([[storageStartText]]);
  });
});
