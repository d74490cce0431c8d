import 'fake-indexeddb/auto';
import { describe, expect, it, vi } from 'vitest';
import type { ThreadItem } from './thread-items';
import { databaseOpener, storeName } from './record-database';
import { moveRecord } from './record-move';
import { renderHook } from '@testing-library/react';
import { releaseSavedSession, loadSavedSession, removeSavedSession, saveSession, savedSessionHeads, savingSession } from './session-store';
import { useAutosave } from './use-autosave';
import { useThread } from './use-thread';

describe('session records in IndexedDB', () => {
  const key = 'vebocode.sessao.ana@x.pt/s1';

  it('takes over a record that local storage still holds, and then keeps it only in IndexedDB', async () => {
    const record = { items: [{ kind: 'user', text: 'antigo' }], messages: [{ role: 'user', content: 'antigo' }], at: 7 };
    localStorage.setItem(key, JSON.stringify(record));
    expect(await loadSavedSession(key)).toEqual(record);
    await vi.waitFor(() => expect(localStorage.getItem(key)).toBeNull());
    expect(await loadSavedSession(key)).toEqual(record);

    const items: ThreadItem[] = [...record.items, { kind: 'assistant', text: 'novo' }] as ThreadItem[];
    expect(await saveSession(key, items, [], 9)).toBe(true);
    expect(await loadSavedSession(key)).toEqual({ items, messages: [], at: 9 });
    expect(localStorage.length).toBe(0);

    removeSavedSession(key);
    await vi.waitFor(async () => expect(await loadSavedSession(key)).toBeNull());
  });

  it('writes only the chunks that changed, and reads back the whole record', async () => {
    const items = Array.from({ length: 120 }, (_, k): ThreadItem => ({ kind: 'tool', label: `passo ${k}`, ok: true }));
    const messages = [{ role: 'user' as const, content: 'olá' }];
    expect(await saveSession(key, items, messages, 1)).toBe(true);
    // As a reopened workspace holds it.
    const reopened = (await loadSavedSession(key))!;
    expect(reopened).toEqual({ items, messages, at: 1 });

    const put = vi.spyOn(IDBObjectStore.prototype, 'put');
    const changed = reopened.items.map((item, k): ThreadItem => (k === 10 ? { kind: 'tool', label: 'passo 10', ok: false } : item));
    changed.push({ kind: 'assistant', text: 'feito' });
    expect(await saveSession(key, changed, reopened.messages, 2)).toBe(true);
    expect(put.mock.calls.map(([, at]) => String(at).slice(key.length))).toEqual(['#i000000000', '#i000000100', '']);
    put.mockRestore();
    expect(await loadSavedSession(key)).toEqual({ items: changed, messages, at: 2 });

    const shorter = changed.slice(60);
    expect(await saveSession(key, shorter, [], 3)).toBe(true);
    expect(await loadSavedSession(key)).toEqual({ items: shorter, messages: [], at: 3 });
  });

  it('gives a workspace that unmounts and comes back at once its record as the last save left it', async () => {
    const reopen = `${key}-de-volta`;
    const items = Array.from({ length: 120 }, (_, k): ThreadItem => ({ kind: 'tool', label: `passo ${k}`, ok: true }));
    const messages = [{ role: 'user' as const, content: 'olá' }];
    expect(await saveSession(reopen, items, messages, 1)).toBe(true);
    const first = (await loadSavedSession(reopen))!;
    const { result, unmount } = renderHook(() => {
      const thread = useThread(first);
      useAutosave(reopen, thread, () => {});
      return thread;
    });
    result.current.stage((old) => [...old, { kind: 'assistant', text: 'a última' }]);
    result.current.messages.current.push({ role: 'assistant', content: 'a última' });
    unmount();
    const back = (await loadSavedSession(reopen))!;
    expect(back.items).toEqual([...items, { kind: 'assistant', text: 'a última' }]);
    expect(back.messages).toEqual([...messages, { role: 'assistant', content: 'a última' }]);

    // What the page let go of is read again: the next save still lands whole.
    const later = [...back.items, { kind: 'user', text: 'mais' } as ThreadItem];
    savingSession(reopen, saveSession(reopen, later, back.messages, 3));
    releaseSavedSession(reopen);
    expect(await loadSavedSession(reopen)).toEqual({ items: later, messages: back.messages, at: 3 });
  });

  it('deletes whole chunks when the oldest items give way, and keeps their places after a reopen', async () => {
    const items = Array.from({ length: 120 }, (_, k): ThreadItem => ({ kind: 'tool', label: `passo ${k}`, ok: true }));
    expect(await saveSession(key, items, [], 1)).toBe(true);
    const grown = [...items, { kind: 'assistant', text: 'feito' } as ThreadItem];
    const written: string[] = [];
    const original = IDBObjectStore.prototype.put;
    let refused = false;
    vi.spyOn(IDBObjectStore.prototype, 'put').mockImplementation(function (this: IDBObjectStore, value: unknown, at?: IDBValidKey) {
      // The whole thread is refused once, so the oldest half gives way.
      if (!refused) {
        refused = true;
        throw new DOMException('cheio', 'QuotaExceededError');
      }
      written.push(String(at).slice(key.length));
      return original.call(this, value, at);
    });
    const deleted = vi.spyOn(IDBObjectStore.prototype, 'delete');
    expect(await saveSession(key, grown, [], 2)).toBe(true);
    expect(written).toEqual(['#i000000061', '#i000000100', '']);
    expect(deleted.mock.calls.map(([at]) => String(at).slice(key.length))).toEqual(['#i000000000', '#i000000050']);

    written.length = 0;
    const reopened = (await loadSavedSession(key))!;
    expect(reopened.items).toEqual(grown.slice(61));
    expect(await saveSession(key, [...reopened.items, { kind: 'user', text: 'mais' }], [], 3)).toBe(true);
    expect(written).toEqual(['#i000000100', '']);
    vi.restoreAllMocks();
  });

  it('opens a record of the first form, numbered from 0, and rewrites it whole on the next save', async () => {
    const old = `${key}-antigo`;
    const database = await new Promise<IDBDatabase>((done) => {
      const request = indexedDB.open('vebocode', 1);
      request.onsuccess = () => done(request.result);
    });
    const store = database.transaction('sessoes', 'readwrite').objectStore('sessoes');
    const text = (k: number) => JSON.stringify({ kind: 'user', text: `${k}` });
    store.put(JSON.stringify({ at: 4, items: 2, messages: 1 }), old);
    store.put([text(0), text(1)], `${old}#i000000`);
    store.put([text(2)], `${old}#i000001`);
    store.put([JSON.stringify({ role: 'user', content: 'olá' })], `${old}#m000000`);
    await new Promise((done) => (store.transaction.oncomplete = done));
    const record = (await loadSavedSession(old))!;
    expect(record).toEqual({ items: [0, 1, 2].map((k) => JSON.parse(text(k))), messages: [{ role: 'user', content: 'olá' }], at: 4 });

    const items = [...record.items, { kind: 'user', text: '3' } as ThreadItem];
    expect(await saveSession(old, items, record.messages, 5)).toBe(true);
    expect(await loadSavedSession(old)).toEqual({ items, messages: record.messages, at: 5 });
    const keys = await new Promise<IDBValidKey[]>((done) => {
      const request = database.transaction('sessoes').objectStore('sessoes').getAllKeys();
      request.onsuccess = () => done(request.result);
    });
    expect(keys.map(String).filter((at) => at.startsWith(old))).toEqual([old, `${old}#i000000000`, `${old}#m000000000`]);
    database.close();
  });

  it('drops half, then all items when IndexedDB refuses the record, and keeps the conversation', async () => {
    const items = Array.from({ length: 4 }, (_, k): ThreadItem => ({ kind: 'user', text: `${k}` }));
    const tried: number[] = [];
    const original = IDBObjectStore.prototype.put;
    const put = vi.spyOn(IDBObjectStore.prototype, 'put').mockImplementation(function (this: IDBObjectStore, value: unknown, at?: IDBValidKey) {
      if (String(at).includes('#i')) {
        tried.push((value as string[]).length);
        throw new DOMException('cheio', 'QuotaExceededError');
      }
      return original.call(this, value, at);
    });
    expect(await saveSession(key, items, [{ role: 'user', content: 'fica' }], 3)).toBe(true);
    put.mockRestore();
    expect(tried).toEqual([4, 2]);
    expect(await loadSavedSession(key)).toEqual({ items: [], messages: [{ role: 'user', content: 'fica' }], at: 3 });
  });

  it('puts a long record a slice at a time in one transaction, so a refusal part way leaves the stored record whole', async () => {
    const long = (text: string) => Array.from({ length: 300 }, (_, k): ThreadItem => ({ kind: 'assistant', text: `${text} ${k} ${'x'.repeat(400)}` }));
    const first = long('antes');
    expect(await saveSession(key, first, [{ role: 'user', content: 'antes' }], 1)).toBe(true);

    // Every put overruns its slice, so each goes from the success of the one before.
    let clock = 0;
    vi.spyOn(performance, 'now').mockImplementation(() => (clock += 10));
    const original = IDBObjectStore.prototype.put;
    const keys: string[] = [];
    const put = vi.spyOn(IDBObjectStore.prototype, 'put').mockImplementation(function (this: IDBObjectStore, value: unknown, at?: IDBValidKey) {
      keys.push(String(at).slice(key.length));
      if (String(at).includes('#m')) throw new DOMException('cheio', 'QuotaExceededError');
      return original.call(this, value, at);
    });
    expect(await saveSession(key, long('depois'), [{ role: 'user', content: 'depois' }], 2)).toBe(false);
    expect(keys.filter((at) => at.startsWith('#i')).length).toBeGreaterThan(10);
    put.mockRestore();
    expect(await loadSavedSession(key)).toEqual({ items: first, messages: [{ role: 'user', content: 'antes' }], at: 1 });

    const second = long('depois');
    expect(await saveSession(key, second, [], 3)).toBe(true);
    vi.restoreAllMocks();
    expect(await loadSavedSession(key)).toEqual({ items: second, messages: [], at: 3 });
  });

  it('moves a local-storage record as text, dropping items as a save does when they are refused', async () => {
    const database = await databaseOpener(indexedDB)();
    await expect(moveRecord(database, key, '{"items":')).rejects.toThrow('ilegível');
    const items = [
      { kind: 'user', text: '0' },
      { kind: 'user', text: '1' },
      { kind: 'user', text: '2' },
      { kind: 'agent', agent: { id: 'a', status: 'running' } },
    ];
    const record = JSON.stringify({ items, messages: [{ role: 'user', content: 'fica' }], at: 6 });
    const original = IDBObjectStore.prototype.put;
    const put = vi.spyOn(IDBObjectStore.prototype, 'put').mockImplementation(function (this: IDBObjectStore, value: unknown, at?: IDBValidKey) {
      if (String(at).includes('#i') && (value as string[]).length > 2) throw new DOMException('cheio', 'QuotaExceededError');
      return original.call(this, value, at);
    });
    await moveRecord(database, key, record);
    put.mockRestore();
    const moved = (await loadSavedSession(key))!;
    expect(moved.items.map((item) => item.kind)).toEqual(['user', 'agent']);
    expect(moved.items[1]).toMatchObject({ agent: { status: 'cancelled' } });
    expect(moved.messages).toEqual([{ role: 'user', content: 'fica' }]);
    database.close();
  });

  it.each([
    ['a head cut short', (head: string, chunk: string[]) => [head.slice(0, -7), chunk]],
    ['a head naming a chunk that is not there', (head: string, chunk: string[]) => [head.replace('"items":[0]', '"items":[0,50]'), chunk]],
    ['a value cut short', (head: string, chunk: string[]) => [head, [chunk[0].slice(0, -3)]]],
  ] as const)('keeps a record with %s aside, so the next save cannot overwrite it', async (_name, damage) => {
    const key = `vebocode.sessao.ana@x.pt/${_name.replaceAll(' ', '-')}`;
    expect(await saveSession(key, [{ kind: 'user', text: 'pedido' }], [], 4)).toBe(true);
    const database = await databaseOpener(indexedDB)();
    const store = () => database.transaction(storeName, 'readwrite').objectStore(storeName);
    const read = (where: string) => new Promise<unknown>((done) => (store().get(where).onsuccess = (e) => done((e.target as IDBRequest).result)));
    const chunkKey = `${key}#i000000000`;
    const [head, chunk] = damage((await read(key)) as string, (await read(chunkKey)) as string[]);
    store().put(head, key);
    store().put(chunk, chunkKey);

    expect(await loadSavedSession(key)).toBeNull();
    const keys = await new Promise<IDBValidKey[]>((done) => (store().getAllKeys(IDBKeyRange.bound(key, `${key}\uffff`)).onsuccess = (e) => done((e.target as IDBRequest).result)));
    const aside = keys.map(String).find((where) => where.startsWith(`${key}.danificado-`) && !where.includes('#'))!;
    expect([await read(aside), await read(`${aside}#i000000000`)]).toEqual([head, chunk]);
    expect(await saveSession(key, [{ kind: 'user', text: 'de novo' }], [], 5)).toBe(true);
    expect((await loadSavedSession(key))?.items).toEqual([{ kind: 'user', text: 'de novo' }]);
    expect(await read(aside)).toBe(head);
    expect((await savedSessionHeads(key)).map((found) => found.key)).toEqual([key]);
    database.close();
  });
});

describe('a records database the engine cannot open', () => {
  // The engine's factory, but for the databases whose files are damaged: opening one fails, as
  // WebKit's does ("Unable to open database file on disk"), and the list no longer names it.
  function withDamaged(damaged: readonly string[]): IDBFactory {
    const failing = () => {
      const request = { error: new DOMException('Unable to open database file on disk', 'UnknownError') } as unknown as IDBOpenDBRequest;
      setTimeout(() => request.onerror?.(new Event('error')));
      return request;
    };
    return {
      open: (name: string, version?: number) => (damaged.includes(name) ? failing() : indexedDB.open(name, version)),
      databases: async () => (await indexedDB.databases()).filter((database) => !damaged.includes(database.name ?? '')),
    } as IDBFactory;
  }
  const open = async (damaged: readonly string[]) => {
    const told = vi.fn();
    const database = await databaseOpener(withDamaged(damaged), told)();
    database.close();
    return { name: database.name, told: told.mock.calls.length };
  };

  it('leaves the damaged one as it is, makes the next, tells once, and the next start goes on in it', async () => {
    expect(await open(['vebocode'])).toEqual({ name: 'vebocode-2', told: 1 });
    expect(await open(['vebocode'])).toEqual({ name: 'vebocode-2', told: 0 });
    expect(await open([])).toEqual({ name: 'vebocode-2', told: 0 });
    expect(await open(['vebocode', 'vebocode-2'])).toEqual({ name: 'vebocode-3', told: 1 });
  });

  it('fails, telling nothing, when no database can be opened at all', async () => {
    const told = vi.fn();
    const everything = Array.from({ length: 20 }, (_, k) => (k === 0 ? 'vebocode' : `vebocode-${k + 1}`));
    await expect(databaseOpener(withDamaged(everything), told)()).rejects.toThrow('Unable to open');
    expect(told).not.toHaveBeenCalled();
  });
});
