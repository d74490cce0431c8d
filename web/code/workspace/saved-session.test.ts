import { describe, expect, it } from 'vitest';
import { droppedItemAttempts, listText, listTextLength, measureList, noLengths, recordLimit } from './saved-session';
import type { ThreadItem } from './thread-items';

const item = (k: number, size = 10): ThreadItem => ({ kind: 'assistant', text: `${k}`.padEnd(size, '.') });
const fresh = (values: readonly object[]) => {
  const lengths = noLengths();
  measureList(lengths, values);
  return lengths;
};

describe('measuring a record as it changes', () => {
  const start = Array.from({ length: 40 }, (_, k) => item(k, 60_000));
  const replaced = start.map((old, k) => (k === 7 ? item(700, 10) : old));
  it.each<[string, ThreadItem[][]]>([
    ['grown at its end', [start, [...start, item(40)], [...start, item(40), item(41, 90_000)]]],
    ['a row replaced in the middle', [start, replaced]],
    ['cut short, then grown again', [start, start.slice(0, 10), [...start.slice(0, 10), item(99, 500_000)]]],
    ['its oldest rows dropped', [start, start.slice(25)]],
    ['emptied', [start, []]],
  ])('measures only what changed and agrees with a fresh measure: %s', (_, lists) => {
    const lengths = noLengths();
    const messages = fresh([{ role: 'user', content: 'x'.repeat(300_000) }]);
    for (const items of lists) {
      measureList(lengths, items);
      expect(listTextLength(lengths)).toBe(listText(items).length);
      expect(droppedItemAttempts(lengths, messages)).toEqual(droppedItemAttempts(fresh(items), messages));
    }
  });

  it('leaves out so many of the oldest that the rest fit, then half, then all', () => {
    const items = fresh(Array.from({ length: 40 }, (_, k) => item(k, 60_000)));
    const [first, ...rest] = droppedItemAttempts(items, fresh([]));
    expect(40 - first).toBe(20);
    expect(items.sums[40] - items.sums[first]).toBeLessThanOrEqual(recordLimit);
    expect(rest).toEqual([40]);
    expect(droppedItemAttempts(fresh([item(1)]), fresh([]))).toEqual([0, 1]);
  });
});
