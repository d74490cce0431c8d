import { describe, expect, it, vi } from 'vitest';
import { timeoutSignal } from './timeout-signal';

describe('timeoutSignal', () => {
  it('fires after the time with a TimeoutError carrying the Portuguese text', () => {
    vi.useFakeTimers();
    const signal = timeoutSignal(1000);
    vi.advanceTimersByTime(999);
    expect(signal.aborted).toBe(false);
    vi.advanceTimersByTime(1);
    expect(signal.aborted).toBe(true);
    expect(signal.reason).toBeInstanceOf(DOMException);
    expect(signal.reason).toMatchObject({ name: 'TimeoutError', message: 'O pedido demorou demasiado.' });
  });

  it('follows an outer signal with its reason, and then the timer no longer matters', () => {
    vi.useFakeTimers();
    const outer = new AbortController();
    const signal = timeoutSignal(1000, outer.signal);
    const reason = new Error('cancelado');
    outer.abort(reason);
    expect(signal.reason).toBe(reason);
    vi.advanceTimersByTime(5000);
    expect(signal.reason).toBe(reason);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('fires at once with the reason of an outer signal that is already aborted', () => {
    const reason = new Error('antes');
    const signal = timeoutSignal(1000, AbortSignal.abort(reason));
    expect(signal.aborted).toBe(true);
    expect(signal.reason).toBe(reason);
  });

});
