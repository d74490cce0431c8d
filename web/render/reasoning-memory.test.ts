import { describe, expect, it } from 'vitest';
import { markReasoningResumed, reasoningBlockMemory, reasoningBlockState } from './reasoning-memory';

describe('reasoning block memory', () => {
  it('keeps 100 records, dropping the one stored first', () => {
    reasoningBlockMemory.clear();
    for (let i = 0; i < 101; i++) reasoningBlockState(`m${i}`, true);
    expect(reasoningBlockMemory.size).toBe(100);
    expect(reasoningBlockMemory.has('m0')).toBe(false);
    expect(reasoningBlockMemory.has('m100')).toBe(true);
  });

  it('stores only streaming blocks with a key, and marks resumed replies without a start', () => {
    reasoningBlockMemory.clear();
    expect(reasoningBlockState('done', false)).toEqual({ inicio: null, segundos: null, aberto: null });
    expect(reasoningBlockState(undefined, true).inicio).toEqual(expect.any(Number));
    expect(reasoningBlockMemory.size).toBe(0);
    markReasoningResumed('r');
    expect(reasoningBlockState('r', true)).toEqual({ inicio: null, segundos: null, aberto: null });
  });
});
