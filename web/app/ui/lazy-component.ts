import { createElement, type ComponentType } from 'react';
import { lazySlot, useLazySlot } from './lazy-slot';

export type LazyComponent<P extends object> = ComponentType<P> & { carregar(): Promise<void> };

// A component that lives in a chunk of its own and renders nothing until it has arrived. Loading
// starts at the first mount or `carregar()`, runs once, and may start again after a failure.
export function lazyComponent<P extends object>(loader: () => Promise<ComponentType<P>>): LazyComponent<P> {
  const slot = lazySlot(loader);

  function Lazy(props: P) {
    const loaded = useLazySlot(slot);
    return loaded ? createElement(loaded, props) : null;
  }

  return Object.assign(Lazy, { carregar: () => slot.load().then(() => undefined) });
}
