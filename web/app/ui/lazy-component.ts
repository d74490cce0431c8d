import { createElement, useEffect, useReducer, type ComponentType } from 'react';

export type LazyComponent<P extends object> = ComponentType<P> & { carregar(): Promise<void> };

// A component that renders nothing until `loader` has delivered it. Loading starts at the first
// mount or `carregar()`, runs once, and may start again after a failure.
export function lazyComponent<P extends object>(loader: () => Promise<ComponentType<P>>): LazyComponent<P> {
  let loaded: ComponentType<P> | null = null;
  let loading: Promise<void> | null = null;
  const waiting = new Set<() => void>();

  function carregar(): Promise<void> {
    if (loaded) return Promise.resolve();
    loading ??= loader().then(
      (component) => {
        loaded = component;
        for (const rerender of waiting) rerender();
      },
      () => {
        loading = null;
      },
    );
    return loading;
  }

  function Lazy(props: P) {
    const [, rerender] = useReducer((n: number) => n + 1, 0);
    useEffect(() => {
      waiting.add(rerender);
      if (loaded) rerender();
      else void carregar();
      return () => {
        waiting.delete(rerender);
      };
    }, []);
    return loaded ? createElement(loaded, props) : null;
  }

  return Object.assign(Lazy, { carregar });
}
