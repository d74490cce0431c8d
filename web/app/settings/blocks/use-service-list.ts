import { useCallback, useEffect, useState } from 'react';
import { useMountedRef } from '../../ui/use-mounted-ref';
import type { AuthedFetch } from '../authed-fetch';

// A list a block reads from the service when it is shown: `field` of the reply to GET `path`, not
// cached. A failed read sets `failed`; `emptyOnFailure` says whether the list read before goes too.
export function useServiceList<T>(pedir: AuthedFetch, path: string, field: string, { emptyOnFailure = false } = {}) {
  const [items, setItems] = useState<T[] | null>(null);
  const [failed, setFailed] = useState(false);
  const mounted = useMountedRef();

  const read = useCallback(async () => {
    setFailed(false);
    try {
      const response = await pedir(path, { cache: 'no-store' });
      if (!response.ok) throw new Error();
      const body = (await response.json()) as Record<string, T[]>;
      if (mounted.current) setItems(body[field]);
    } catch {
      if (!mounted.current) return;
      setFailed(true);
      if (emptyOnFailure) setItems([]);
    }
  }, [pedir, path, field, emptyOnFailure, mounted]);

  useEffect(() => {
    void read();
  }, [read]);

  return { items, setItems, failed, read, mounted };
}
