// A small bounded cache for work worth keeping between renders (typeset formulas, highlighted
// code, converted blocks, recommendation look-ups, what a reasoning block remembers): a map of at
// most `capacity` entries where storing a new key beyond that drops the key stored first. Storing
// a key again changes its value in place.
class FifoCache<K, V> extends Map<K, V> {
  constructor(private readonly capacity: number) {
    super();
  }

  override set(key: K, value: V): this {
    if (this.size >= this.capacity && !this.has(key)) {
      const first = this.keys().next();
      if (!first.done) this.delete(first.value);
    }
    return super.set(key, value);
  }
}

export function fifoCache<K, V>(capacity: number): Map<K, V> {
  return new FifoCache<K, V>(Math.max(1, capacity));
}
