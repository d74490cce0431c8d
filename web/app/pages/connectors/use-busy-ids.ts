import { useState, type RefObject } from 'react';

// The ids whose request is running. Each has its mark of its own, so one finishing never clears
// another; a page already gone is left alone.
export function useBusyIds(live: RefObject<boolean>) {
  const [ids, setIds] = useState<ReadonlySet<string>>(new Set());
  const during = async (id: string, work: () => Promise<void>) => {
    setIds((set) => new Set(set).add(id));
    try {
      await work();
    } finally {
      if (live.current)
        setIds((set) => {
          const next = new Set(set);
          next.delete(id);
          return next;
        });
    }
  };
  return [ids, during] as const;
}
