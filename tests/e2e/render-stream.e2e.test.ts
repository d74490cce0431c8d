// A long reply in the real application against the stand-in service: streamed in piece by piece
// (each piece renders only the blocks still being written), it shows exactly what the same reply
// shows when its conversation opens afresh.
import { existsSync, readdirSync } from 'node:fs';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { appPid, control, createTestUser, signIn, startApp, type AppSession } from './harness';
import { idle, lastReply, threadPage } from './thread';
import { threadTicks, webProcesses } from './web-process';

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

  await app.browser.execute(() => document.querySelector<HTMLButtonElement>('.vb-new-conversation')?.click());
  await until(`!document.querySelector('.vb-thread-inner .vb-msg')`, 'the conversation did not close');
  await app.browser.execute(() =>
    [...document.querySelectorAll<HTMLButtonElement>('.vb-conversation')].find((row) => row.textContent?.includes('texto longo'))?.click(),
  );
  await until(`${lastReply} && ${highlighted}`, 'the conversation did not open again', 40_000);
  expect(await page<string>(shown)).toBe(streamed);
});

// A desktop without a GPU render node has OpenGL in software only (Xvfb's always is): there the
// page is drawn without WebKit's compositor, whose work through a software rasteriser cost more
// than a core while a reply streamed.
const gpuRenderNode = existsSync('/dev/dri') && readdirSync('/dev/dri').some((name) => name.startsWith('renderD'));

it.skipIf(gpuRenderNode)('draws the streamed page without a compositor where OpenGL is software only', () => {
  const [web] = webProcesses(appPid(app.env));
  const threads = [...threadTicks(web).keys()];
  expect(threads).toContain('WebKitWebProces');
  expect(threads.filter((name) => /^llvmpipe|Compositor$|^SkiaGPU/.test(name))).toEqual([]);
});
