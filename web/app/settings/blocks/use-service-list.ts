import { useCallback, useState } from 'react';
import { useLoad } from '../../ui/use-load';
import { useMountedRef } from '../../ui/use-mounted-ref';
import type { AuthedFetch } from '../authed-fetch';

// A list a block reads from the service when it is shown: `field` of the reply to GET `path`, not
// cached. A failed read sets `failed`; `emptyOnFailure` says whether the list read before goes too.
export function useServiceList<T>(pedir: AuthedFetch, path: string, field: string, { emptyOnFailure = false } = {}) {
  const [items, setItems] = useState<T[] | null>(null);
  const mounted = useMountedRef();

  const run = useCallback(
    async (signal: AbortSignal) => {
      try {
        const response = await pedir(path, { cache: 'no-store' });
        if (!response.ok) throw new Error();
        const body = (await response.json()) as Record<string, T[]>;
        if (!signal.aborted) setItems(body[field]);
      } catch (error) {
        if (emptyOnFailure && !signal.aborted) setItems([]);
        throw error;
      }
    },
    [pedir, path, field, emptyOnFailure],
  );
  const { failed, retry } = useLoad(run);

  return { items, setItems, failed, read: retry, mounted };
}
