import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { describe, expect, it, vi } from 'vitest';

// Each test loads the modules afresh, on an empty copy; the bridge's module installs what the
// native side calls before the app quits.
async function fresh(idb: IDBFactory = new IDBFactory()) {
  vi.resetModules();
  globalThis.indexedDB = idb;
  const { toast } = await import('../ui/toast');
  vi.spyOn(toast, 'lasting').mockImplementation(() => {});
  const pause = await import('./kept-after-pause');
  const { readCopy } = await import('./kept-copy');
  return { ...pause, readCopy, quit: () => window.__vebo!.prepareQuit() };
}

const key = 'vb-draft-rita@vebochat.test/nova';

// How many writes of the copy have been committed so far (read at once, not through a later
// transaction, which the database would run after the write anyway).
function copyCommits(): () => number {
  let commits = 0;
  const transaction = IDBDatabase.prototype.transaction;
  vi.spyOn(IDBDatabase.prototype, 'transaction').mockImplementation(function (this: IDBDatabase, ...args: Parameters<IDBDatabase['transaction']>) {
    const started = transaction.apply(this, args);
    if (started.mode === 'readwrite') started.addEventListener('complete', () => commits++);
    return started;
  });
  return () => commits;
}

describe('a value kept after a pause', () => {
  it('is stored after a pause, and at most a second after its first change while typing goes on', async () => {
    const { keepAfterPause, pauseMs, storeAllNow } = await fresh();
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const storedLength = () => localStorage.getItem(key)?.length ?? 0;
    // A key every 200 ms for 3 s: what is stored after each step. Each second's wait runs from the
    // first change after the last store.
    const stored: number[] = [];
    for (let typed = 1; typed <= 15; typed++) {
      keepAfterPause(key, 'a'.repeat(typed));
      vi.advanceTimersByTime(200);
      stored.push(storedLength());
    }
    expect(stored).toEqual([0, 0, 0, 0, 5, 5, 5, 5, 5, 10, 10, 10, 10, 10, 15]);
    // A single change waits for the pause, not longer.
    keepAfterPause(key, 'b');
    vi.advanceTimersByTime(pauseMs - 1);
    expect(localStorage.getItem(key)).toBe('a'.repeat(15));
    vi.advanceTimersByTime(1);
    expect(localStorage.getItem(key)).toBe('b');
    vi.useRealTimers();
    await storeAllNow();
  });

  it('is stored before the quit is answered, in local storage and in its copy', async () => {
    const { keepAfterPause, readCopy, quit } = await fresh();
    const commits = copyCommits();
    keepAfterPause(key, 'primeiro');
    keepAfterPause(key, 'segundo');
    expect(localStorage.getItem(key)).toBeNull();
    expect(await quit()).toBeNull();
    expect(commits()).toBe(1);
    expect(localStorage.getItem(key)).toBe('segundo');
    expect((await readCopy())?.get(key)).toBe('segundo');
  });

  it.each([
    ['the window loses focus', new Event('blur')],
    ['the page goes away', new Event('pagehide')],
  ])('is stored at once when %s, and everything stored at once settles with its copy', async (_moment, event) => {
    const { keepAfterPause, storeAllNow } = await fresh();
    const commits = copyCommits();
    keepAfterPause(key, 'escrito há um instante');
    window.dispatchEvent(event);
    expect(localStorage.getItem(key)).toBe('escrito há um instante');
    await storeAllNow();
    expect(commits()).toBe(1);
  });

  it('stores the changes a writer holds of its own, until it takes itself away', async () => {
    const { storeWithWaiting, quit } = await fresh();
    let stored = 0;
    const stop = storeWithWaiting(async () => {
      await new Promise((done) => setTimeout(done, 20));
      stored++;
    });
    await quit();
    expect(stored).toBe(1);
    stop();
    await quit();
    expect(stored).toBe(1);
  });

  it('answers the quit when a writer or the copy fails, with local storage written', async () => {
    const refusing = { open: () => { throw new DOMException('sem espaço', 'QuotaExceededError'); } } as unknown as IDBFactory;
    const { keepAfterPause, storeWithWaiting, quit } = await fresh(refusing);
    storeWithWaiting(() => Promise.reject(new Error('recusado')));
    storeWithWaiting(() => {
      throw new Error('recusado de imediato');
    });
    keepAfterPause(key, 'guardado mesmo assim');
    expect(await quit()).toBeNull();
    expect(localStorage.getItem(key)).toBe('guardado mesmo assim');
  });
});
