import { describe, expect, it } from 'vitest';
import { barHeight, cumulative, dayLevel, movedDay, profileInitials, weeksOf, type ActivityDay } from './activity';

describe('activity figures', () => {
  it.each([
    [0, 0, 0],
    [0, 100, 0],
    [100, 100, 4],
    [25, 100, 1],
    [26, 100, 2],
    [5, 0, 4],
  ])('give a day of %i tokens (largest %i) the level %i', (total, largest, level) => {
    expect(dayLevel(total, largest)).toBe(level);
  });

  it('cut 365 days into 53 weeks, the last of one day, and sum them up', () => {
    const days: ActivityDay[] = Array.from({ length: 365 }, (_, i) => ({
      date: `d${i}`,
      inputTokens: 1,
      outputTokens: 1,
      requests: 1,
    }));
    const weeks = weeksOf(days);
    expect(weeks).toHaveLength(53);
    expect(weeks.at(-1)).toEqual({ date: 'd364', tokens: 2 });
    expect(cumulative(weeks).at(-1)?.tokens).toBe(730);
    expect(barHeight(0, 0)).toBe(3);
    expect(barHeight(50, 100)).toBe(50);
  });

  it.each([
    [0, 'ArrowLeft', 0],
    [3, 'ArrowLeft', 0],
    [10, 'ArrowUp', 9],
    [10, 'ArrowRight', 17],
    [364, 'ArrowDown', 364],
    [360, 'ArrowRight', 364],
    [5, 'Enter', null],
  ])('move from day %i with %s to %s', (index, key, next) => {
    expect(movedDay(index, key, 365)).toBe(next);
  });

  it('take initials from pieces with a letter', () => {
    expect(profileInitials('ana.sousa@exemplo.pt')).toBe('AS');
    expect(profileInitials('123 Zé')).toBe('Z');
    expect(profileInitials('')).toBe('?');
  });
});
