// Feeds a benchmark page's stream at a set pace: `count` values made by `make`, `perSecond` a
// second (0: as fast as they are taken, letting the page render between bursts of 50, as a
// stream's network reads would).
const wait = (ms: number) => new Promise((done) => setTimeout(done, ms));

export async function* paced<T>(count: number, perSecond: number, make: (i: number) => T): AsyncGenerator<T> {
  const start = performance.now();
  for (let i = 0; i < count; i++) {
    if (perSecond > 0) {
      const due = start + (i * 1000) / perSecond;
      const now = performance.now();
      if (due > now) await wait(due - now);
    } else if (i % 50 === 0) {
      await wait(0);
    }
    yield make(i);
  }
}
