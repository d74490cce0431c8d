import { useCallback, useEffect, useState } from 'react';

export interface LoadState {
  // True from the start of a load until it settles.
  loading: boolean;
  // The last load threw; cleared when the next one starts.
  failed: boolean;
  // What the last load threw, while `failed` holds.
  error: unknown;
  // Loads again, as a change of `run` would.
  retry(): void;
}

// Runs `run` when it changes (and `enabled` holds) and again on `retry`. `run` stores what it
// read itself, and stops storing once its signal is aborted: a newer load has started or the
// component went away, so a late answer never overwrites a newer one. Turning `enabled` off
// forgets a failure, so the next load starts clean.
export function useLoad(run: (signal: AbortSignal) => Promise<void>, { enabled = true } = {}): LoadState {
  const [loading, setLoading] = useState(false);
  const [failed, setFailed] = useState(false);
  const [error, setError] = useState<unknown>(null);
  const [attempt, setAttempt] = useState(0);

  useEffect(() => {
    if (!enabled) {
      setFailed(false);
      return;
    }
    const controller = new AbortController();
    const { signal } = controller;
    setLoading(true);
    setFailed(false);
    run(signal).then(
      () => !signal.aborted && setLoading(false),
      (reason: unknown) => {
        if (signal.aborted) return;
        setError(reason);
        setFailed(true);
        setLoading(false);
      },
    );
    return () => controller.abort();
  }, [run, enabled, attempt]);

  const retry = useCallback(() => setAttempt((n) => n + 1), []);
  return { loading, failed, error: failed ? error : null, retry };
}
