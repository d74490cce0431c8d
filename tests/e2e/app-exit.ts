// The app ended from outside while a draft waits to be stored: typing it up to a moment before the
// end, waiting for the process to go, and checking that none of the processes it started stays.
import { expect } from 'vitest';
import { mainWindowOf, xdotool } from './desktop-host';
import { appPid, eventually, onElement, type AppSession } from './harness';
import { descendants, running } from './web-process';

const input = '.vb-composer-input';
// Typed together at the end: short enough to be typed within the page's pause before it stores.
const lastKeys = 4;

const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));

export const composerValue = (app: AppSession) =>
  app.browser.execute((s: string) => document.querySelector<HTMLTextAreaElement>(s)?.value ?? null, input);

// Whether some draft in local storage holds `text`.
const storedDraftHolds = (app: AppSession, text: string) =>
  app.browser.execute((t: string) => Object.keys(localStorage).some((k) => k.startsWith('vb-draft-') && localStorage.getItem(k) === t), text);

/** Waits until `pid` has ended; answers how long that took. */
export async function endsWithin(pid: number, timeoutMs: number): Promise<number> {
  const start = Date.now();
  while (running(pid)) {
    if (Date.now() - start > timeoutMs) throw new Error(`process ${pid} still runs after ${timeoutMs} ms`);
    await pause(20);
  }
  return Date.now() - start;
}

/** After the app has ended: none of the processes it had started runs 5 s later. */
export async function noneLeft(started: number[]): Promise<void> {
  expect(started.length).toBeGreaterThan(0);
  await pause(5_000);
  expect(started.filter(running)).toEqual([]);
}

/**
 * Types `draft` into the composer with real keys, its start first and then, once that start is
 * stored, its last characters; runs `end` 100 ms after the last key, while they still wait for the
 * page's pause; and waits for the app to end. Answers how long that took after `end` and the
 * processes the app had started.
 */
export async function typeThenEnd(app: AppSession, draft: string, end: (pid: number) => void): Promise<{ exitMs: number; started: number[] }> {
  const keys = [...draft].map((c) => (c === ' ' ? 'space' : c));
  const start = draft.slice(0, -lastKeys);
  await onElement(app.browser, input, (field) => field.click());
  xdotool('windowactivate', '--sync', mainWindowOf(app.env), 'key', '--delay', '30', ...keys.slice(0, -lastKeys));
  await eventually(() => composerValue(app)).toBe(start);
  await eventually(() => storedDraftHolds(app, start)).toBe(true);
  const pid = appPid(app.env);
  const started = descendants(pid);
  xdotool('key', '--delay', '30', ...keys.slice(-lastKeys));
  await pause(100);
  end(pid);
  return { exitMs: await endsWithin(pid, 10_000), started };
}
