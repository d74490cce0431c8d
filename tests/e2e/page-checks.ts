// What the work tests do in the page: read an expression, wait for a condition (failing with what
// the page shows) and click an element by its text. Conditions and expressions are page script text.
import type { AppSession } from './harness';

export function pageChecks(current: () => AppSession) {
  const page = <T,>(expression: string): Promise<T> => current().browser.execute(`return ${expression}`) as Promise<T>;
  const pageText = () => page<string>(`document.body.innerText.replace(/\\s+/g, ' ').slice(0, 1200)`);
  const until = async (what: string, check: string, timeout = 20_000) => {
    await current()
      .browser.waitUntil(async () => (await page<boolean>(`!!(${check})`)) === true, { timeout, interval: 100 })
      .catch(async () => {
        throw new Error(`${what} did not happen; the page shows: ${await pageText()}`);
      });
  };
  // Clicks the first enabled element under `selector` whose text (or label) includes `text`.
  const click = (what: string, selector: string, text: string) =>
    until(
      what,
      `(() => { const hit = [...document.querySelectorAll(${JSON.stringify(selector)})].find((e) => !e.disabled && ((e.textContent || '') + (e.getAttribute('aria-label') || '')).includes(${JSON.stringify(text)})); hit?.click(); return !!hit; })()`,
    );
  // Presses once, right when it shows: a press must take, so what it opens has to follow.
  const switchToWork = async () => {
    await click('the Work button', '.vb-chat-work-toggle button', 'Work');
    await until('the switch to Work mode', `document.querySelector('.vb-welcome')?.dataset.modo === 'work'`);
  };
  return { page, pageText, until, click, switchToWork };
}

// The page's longest pause between ticks of a timer of `tickMs`, from the last `start` on, in
// whole ms: how long the page stopped answering.
export function pauseWatch(current: () => AppSession, tickMs: number) {
  const start = () =>
    current().browser.execute((tick: number) => {
      const watch = { longest: 0, last: performance.now() };
      (window as unknown as { vbPauseWatch: typeof watch }).vbPauseWatch = watch;
      setInterval(() => {
        const now = performance.now();
        watch.longest = Math.max(watch.longest, now - watch.last);
        watch.last = now;
      }, tick);
    }, tickMs);
  const longest = async () => Math.round((await current().browser.execute('return window.vbPauseWatch.longest')) as number);
  return { start, longest };
}
