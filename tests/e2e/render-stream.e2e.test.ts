// A long reply in the real application against the stand-in service: streamed in piece by piece
// (each piece renders only the blocks still being written), it shows exactly what the same reply
// shows when its conversation opens afresh.
import { afterAll, beforeAll, expect, it } from 'vitest';
import { control, createTestUser, signIn, startApp, type AppSession } from './harness';
import { idle, lastReply, threadPage } from './thread';

let app: AppSession;
const { until, page, send } = threadPage(() => app);

beforeAll(async () => {
  const token = await createTestUser(`render-${Date.now()}@vebochat.test`, 'Teste Render');
  app = await startApp();
  await signIn(app, token);
});
afterAll(async () => {
  await control('/__test/delay', { eventMs: 5 });
  await app?.close();
});

const shown = `${lastReply}.querySelector('.vb-bubble-assistant').innerHTML`;
const highlighted = `${lastReply}.querySelectorAll('pre code[data-linguagem]').length === 4`;

it('shows a streamed long reply exactly as the stored reply shows when reopened', async () => {
  await control('/__test/delay', { eventMs: 1 });
  await send('Escreve um texto longo');
  await until(`document.querySelector('.vb-streaming .vb-cursor')`, 'no text arrived');
  await until(`${idle} && ${highlighted}`, 'the reply did not end', 60_000);
  const streamed = await page<string>(shown);
  expect(await page<number>(`${lastReply}.querySelectorAll('h4.vb-heading').length`)).toBe(40);
  expect(await page<number>(`${lastReply}.querySelectorAll('.vb-table').length`)).toBe(4);
  // Past its first few dozen blocks the reply keeps them in boxes, the same when reopened.
  expect(await page<number>(`${lastReply}.querySelectorAll('.vb-bubble-assistant > .vb-blocos').length`)).toBeGreaterThan(0);

  await app.browser.execute(() => document.querySelector<HTMLButtonElement>('.vb-new-conversation')?.click());
  await until(`!document.querySelector('.vb-thread-inner .vb-msg')`, 'the conversation did not close');
  await app.browser.execute(() =>
    [...document.querySelectorAll<HTMLButtonElement>('.vb-conversation')].find((row) => row.textContent?.includes('texto longo'))?.click(),
  );
  await until(`${lastReply} && ${highlighted}`, 'the conversation did not open again', 40_000);
  expect(await page<string>(shown)).toBe(streamed);
});
