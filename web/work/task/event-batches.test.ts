import { afterEach, describe, expect, it, vi } from 'vitest';
import { eventBatches, sliceMs } from './event-batches';

afterEach(() => vi.useRealTimers());

describe('eventBatches', () => {
  it('applies an event that arrives alone in the next task, on its own', async () => {
    vi.useFakeTimers();
    const applied: number[][] = [];
    const batches = eventBatches<number>((batch) => applied.push(batch), () => 0);
    expect(batches.add(1)).toBeUndefined();
    expect(applied).toEqual([]);
    await vi.advanceTimersByTimeAsync(0);
    batches.add(2);
    await vi.advanceTimersByTimeAsync(0);
    expect(applied).toEqual([[1], [2]]);
  });

  it('applies a flood once per slice of time, every event once and in order, waiting a task after each slice', async () => {
    let clock = 0;
    const applied: number[][] = [];
    const batches = eventBatches<number>((batch) => applied.push(batch), () => clock);
    let waits = 0;
    for (let event = 0; event < 1000; event++) {
      clock += 0.1; // each event costs its reader 0.1 ms
      const slice = batches.add(event);
      if (slice) {
        waits++;
        await slice;
      }
    }
    batches.flush();
    expect(applied.flat()).toEqual(Array.from({ length: 1000 }, (_, i) => i));
    expect(waits).toBe(applied.length - 1);
    expect(applied.length).toBeLessThanOrEqual(Math.ceil(100 / sliceMs) + 1);
    expect(Math.max(...applied.map((batch) => batch.length))).toBeLessThanOrEqual(sliceMs / 0.1 + 1);
  });
});
