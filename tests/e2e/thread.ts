// What the thread's end-to-end tests do in the page: wait for a condition, read an expression,
// and send a message from the composer. Conditions and expressions are page script text.
import { fillField, type AppSession } from './harness';

export const lastReply = `[...document.querySelectorAll('.vb-thread-inner .vb-msg-assistant')].at(-1)`;
export const lastUser = `[...document.querySelectorAll('.vb-thread-inner .vb-msg-user')].at(-1)`;
export const idle = `!document.querySelector('.vb-streaming')`;
const userMessages = `document.querySelectorAll('.vb-thread-inner .vb-msg-user').length`;

// The helpers for the app that `current` answers at each call (a test may restart it).
export function threadPage(current: () => AppSession) {
  // Runs `check` in the page until it answers true.
  const until = (check: string, timeoutMsg: string, timeout = 20_000) =>
    current().browser.waitUntil(async () => (await current().browser.execute(`return !!(${check})`)) === true, {
      timeout,
      timeoutMsg,
      interval: 100,
    });

  const page = <T,>(expression: string): Promise<T> => current().browser.execute(`return ${expression}`) as Promise<T>;

  async function send(text: string): Promise<void> {
    const before = await page<number>(userMessages);
    await fillField(current().browser, '.vb-composer-input', text);
    await current().browser.keys('Enter');
    await until(`${userMessages} > ${before}`, 'the message was not sent');
  }

  return { until, page, send };
}
