import { afterEach, describe, expect, it } from 'vitest';
import { failureDelay, pollDelay, streamPause, type PollingContext } from './polling';
import { setWaiting } from './title-badge';

const seen: PollingContext = { visible: true, sessionKnown: false, current: true, interruptedPolls: 0 };

describe('the polling schedule of a task', () => {
  it.each<[string, string | null, Partial<PollingContext>, number | null]>([
    ['no status yet', null, {}, 2_500],
    ['running, session unknown', 'running', {}, 2_500],
    ['running with a session', 'approval', { sessionKnown: true }, 5_000],
    ['running while hidden', 'question', { visible: false, sessionKnown: true }, 30_000],
    ['done', 'done', {}, null],
    ['stopped while hidden', 'stopped', { visible: false }, null],
    ['interrupted, seen', 'interrupted', {}, 15_000],
    ['interrupted, hidden', 'interrupted', { visible: false }, 60_000],
    ['interrupted for the 41st time', 'interrupted', { interruptedPolls: 40 }, null],
    ['interrupted, no longer the current task', 'interrupted', { current: false }, null],
  ])('%s', (_name, status, context, delay) => {
    expect(pollDelay(status, { ...seen, ...context })).toBe(delay);
  });

  it('backs off after failures and paces the stream', () => {
    expect([1, 2, 3, 4, 5, 9].map(failureDelay)).toEqual([1_000, 2_000, 5_000, 10_000, 30_000, 30_000]);
    expect([0, 1, 3, 8].map(streamPause)).toEqual([2_500, 1_000, 3_000, 5_000]);
  });
});

describe('the title badge', () => {
  const setVisibility = (state: 'hidden' | 'visible') => {
    Object.defineProperty(document, 'visibilityState', { value: state, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  };
  afterEach(() => {
    setWaiting('work:a', false);
    setWaiting('work:b', false);
    setVisibility('visible');
  });

  it('counts the waiting tasks while hidden and gives the title back when seen', () => {
    document.title = 'VeboChat';
    setVisibility('hidden');
    setWaiting('work:a', true);
    setWaiting('work:b', true);
    expect(document.title).toBe('(2) À espera de ti · VeboChat');
    setWaiting('work:a', false);
    expect(document.title).toBe('(1) À espera de ti · VeboChat');
    setVisibility('visible');
    expect(document.title).toBe('VeboChat');
  });
});
