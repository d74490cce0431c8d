import { act, renderHook, waitFor } from '@testing-library/react';
import { useCallback, useState } from 'react';
import { describe, expect, it } from 'vitest';
import { useLoad } from './use-load';

// A load whose answers the test hands out by hand, in any order.
function pending() {
  const answers: { resolve(text: string): void; reject(): void }[] = [];
  const hook = () => {
    const [value, setValue] = useState('');
    const run = useCallback(async (signal: AbortSignal) => {
      const text = await new Promise<string>((resolve, reject) => answers.push({ resolve, reject: () => reject(new Error()) }));
      if (!signal.aborted) setValue(text);
    }, []);
    return { value, ...useLoad(run) };
  };
  return { answers, hook };
}

describe('useLoad', () => {
  it('fails, then loads again on retry with the failure cleared', async () => {
    const { answers, hook } = pending();
    const { result } = renderHook(hook);
    expect(result.current.loading).toBe(true);
    await act(async () => answers[0].reject());
    expect(result.current).toMatchObject({ loading: false, failed: true });
    act(() => result.current.retry());
    expect(result.current).toMatchObject({ loading: true, failed: false });
    await act(async () => answers[1].resolve('lido'));
    expect(result.current).toMatchObject({ value: 'lido', loading: false, failed: false });
  });

  it('drops the answer of a load that a retry replaced, even when it comes last', async () => {
    const { answers, hook } = pending();
    const { result } = renderHook(hook);
    act(() => result.current.retry());
    await act(async () => answers[1].resolve('novo'));
    await act(async () => answers[0].resolve('antigo'));
    await waitFor(() => expect(result.current).toMatchObject({ value: 'novo', loading: false, failed: false }));
  });
});
