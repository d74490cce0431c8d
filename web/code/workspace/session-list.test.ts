import 'fake-indexeddb/auto';
import { describe, expect, it } from 'vitest';
import { databaseOpener, storeName } from './record-database';
import { sessionKey } from './saved-session';
import { readSessionList, recordCatchUp, sessionListKey, sessionsOfHeads, storeSessionList } from './session-list';
import { saveSession } from './session-store';
import type { SessionEntry } from './views/ProjectSidebar';

const account = 'rita@x.pt';
const entry = (id: string, cwd: string, title: string, at: number): SessionEntry => ({ id, cwd, title, at });

describe('the session list made again from the records', () => {
  it('finds the stored sessions a lost or damaged list lacks, with the folder and title their heads name', async () => {
    const sessions = [entry('s1', '/p/loja', 'corrige o carrinho', 1), entry('s2', '/p/site', 'site', 2), entry('s3', '/p/loja', 'loja', 3)];
    storeSessionList(account, sessions);
    for (const { id, at } of sessions) {
      // Long enough for chunks of its own beside the head.
      const items = Array.from({ length: 60 }, (_, k) => ({ kind: 'user' as const, text: `pedido ${k}` }));
      expect(await saveSession(sessionKey(account, id), items, [{ role: 'user', content: 'olá' }], at * 10)).toBe(true);
    }
    // Another account's record, and one stored before heads named their folder.
    expect(await saveSession(sessionKey('outra@x.pt', 's9'), [{ kind: 'user', text: 'dela' }], [], 5)).toBe(true);
    const store = (await databaseOpener(indexedDB)()).transaction(storeName, 'readwrite').objectStore(storeName);
    store.put(JSON.stringify({ at: 4, items: [], messages: [] }), sessionKey(account, 'antiga'));

    localStorage.setItem(sessionListKey(account), JSON.stringify(sessions).slice(0, -7));
    expect(readSessionList(account)).toEqual([]);
    const aside = Object.keys(localStorage).find((key) => key.startsWith(`${sessionListKey(account)}.danificado-`));
    expect(localStorage.getItem(aside!)).toBe(JSON.stringify(sessions).slice(0, -7));

    expect((await recordCatchUp(account, [sessions[1]])).missing).toEqual([
      entry('s3', '/p/loja', 'loja', 30),
      entry('s1', '/p/loja', 'corrige o carrinho', 10),
    ]);
    // A list written before its retitle reached the disk takes the title saved with the record
    // since; a list entry newer than the record keeps its own.
    const { titles } = await recordCatchUp(account, [entry('s1', '/p/loja', 'loja', 5), entry('s3', '/p/loja', 'outro', 31)]);
    expect([...titles]).toEqual([['s1', 'corrige o carrinho']]);
  });

  it.each([
    ['a whole head', { cwd: '/p/a', title: 'pedido', at: 3 }, entry('x', '/p/a', 'pedido', 3)],
    ['no title: the folder names it', { cwd: '/p/a', at: 3 }, entry('x', '/p/a', 'a', 3)],
    ['no time', { cwd: '/p/a', title: 't', at: 'ontem' }, entry('x', '/p/a', 't', 0)],
    ['no folder', { title: 't', at: 3 }, null],
    ['a folder that is no text', { cwd: 7, at: 3 }, null],
  ])('reads %s', (_name, head, expected) => {
    const found = sessionsOfHeads(account, [{ key: sessionKey(account, 'x'), head: { items: [], messages: [], ...head } as never }]);
    expect(found).toEqual(expected ? [expected] : []);
  });

  it('keeps aside a stored list that is JSON but no list', () => {
    localStorage.setItem(sessionListKey(account), '{"id":"s1"}');
    expect(readSessionList(account)).toEqual([]);
    expect(Object.values(localStorage)).toEqual(['{"id":"s1"}']);
  });
});
