import { describe, expect, it } from 'vitest';
import { fifoCache } from './fifo-cache';

describe('fifoCache', () => {
  it('drops the key stored first, and keeps the place of a key stored again', () => {
    const cache = fifoCache<string, number>(3);
    for (const key of ['a', 'b', 'c']) cache.set(key, 1);
    cache.set('a', 2);
    expect([...cache]).toEqual([['a', 2], ['b', 1], ['c', 1]]);
    cache.set('d', 1);
    cache.set('e', 1);
    expect([...cache.keys()]).toEqual(['c', 'd', 'e']);
  });
});
