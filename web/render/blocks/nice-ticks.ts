// The values of a chart's axis: about four round steps (1, 2, 2.5 or 5 times a power of ten)
// that cover the data with a little room, or start from zero for bars.
export function niceTicks(lo0: number, hi0: number, fromZero: boolean): number[] {
  const margin = 0.15 * (hi0 - lo0 || Math.abs(hi0) || 1);
  const lo = fromZero ? Math.min(0, lo0) : lo0 - margin;
  let hi = hi0 <= lo ? lo + 1 : fromZero ? hi0 : hi0 + margin;
  // Bars run from zero, so their axis must hold zero even when every value is negative.
  if (fromZero) hi = Math.max(0, hi);
  const raw = (hi - lo) / 4;
  const magnitude = 10 ** Math.floor(Math.log10(raw));
  const step = [1, 2, 2.5, 5, 10].map((f) => f * magnitude).find((s) => s >= raw) ?? 10 * magnitude;
  const round6 = (value: number) => Math.round(value * 1e6) / 1e6;
  const ticks: number[] = [];
  const first = step * Math.floor(lo / step);
  for (let tick = first; tick <= hi + 0.001 * step && ticks.length < 8; tick = first + ticks.length * step) {
    ticks.push(round6(tick));
  }
  if (ticks[ticks.length - 1] < hi) ticks.push(round6(ticks[ticks.length - 1] + step));
  return ticks;
}
