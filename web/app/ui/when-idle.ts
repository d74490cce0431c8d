// Runs `callback` when the page is idle, at the latest after `limitMs`; never when the user asked
// the browser to save data. Answers a function that cancels the call.
export function whenIdle(callback: () => void, limitMs = 4000): () => void {
  const connection = (navigator as Navigator & { connection?: { saveData?: boolean } }).connection;
  if (connection?.saveData) return () => {};
  if (typeof window.requestIdleCallback === 'function') {
    const id = window.requestIdleCallback(() => callback(), { timeout: limitMs });
    return () => window.cancelIdleCallback(id);
  }
  const timer = setTimeout(callback, Math.min(limitMs, 2500));
  return () => clearTimeout(timer);
}
