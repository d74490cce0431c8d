// A library that lives in a chunk of its own and loads on first use: one load at a time, every
// caller shares it, and a failed load is forgotten so that the next use tries again.
import { useEffect, useSyncExternalStore } from 'react';

export interface LazySlot<T> {
  current(): T | null;
  load(): Promise<T | null>;
  subscribe(listener: () => void): () => void;
}

export function lazySlot<T>(importer: () => Promise<T>): LazySlot<T> {
  let loaded: T | null = null;
  let pending: Promise<T | null> | null = null;
  const listeners = new Set<() => void>();

  return {
    current: () => loaded,
    load() {
      if (loaded) return Promise.resolve(loaded);
      pending ??= importer().then(
        (module) => {
          loaded = module;
          for (const listener of listeners) listener();
          return module;
        },
        () => {
          pending = null;
          return null;
        },
      );
      return pending;
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

// The module, or null until it arrives; a component that mounts while it is missing (and needs
// it) starts a load, and re-renders when it arrives.
export function useLazySlot<T>(slot: LazySlot<T>, needed = true): T | null {
  const module = useSyncExternalStore(slot.subscribe, slot.current, slot.current);
  useEffect(() => {
    if (needed && !slot.current()) void slot.load();
  }, [slot, needed]);
  return module;
}
