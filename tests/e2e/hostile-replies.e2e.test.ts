// Replies built to swell the page, in the real application: each arrives whole, the page keeps
// answering, its web process grows by at most 500 MB (a 50 MB reply included: the chat holds its
// text once), a bounded piece shows with "Mostrar tudo", and copying the reply copies all of it.
import { afterAll, beforeAll, expect, it } from 'vitest';
import { scriptedText } from '../service/replies.ts';
import type { ScriptedReply } from '../service/context.ts';
import { appPid, control, createTestUser, signIn, startApp, type AppSession } from './harness';
import { idle, lastReply, threadPage } from './thread';
import { pssMiB, webProcesses } from './web-process';

let app: AppSession;
let web: number;
const { until, page, send } = threadPage(() => app);

beforeAll(async () => {
  const token = await createTestUser(`hostil-${Date.now()}@vebochat.test`, 'Teste Hostil');
  app = await startApp();
  await signIn(app, token);
  [web] = webProcesses(appPid(app.env));
  await app.browser.setTimeout({ script: 10_000 });
});
afterAll(async () => {
  await app?.close();
});

const row = `|${' c |'.repeat(10_000)}\n`;
const codeLine = 'valor = calcula(1, 2)  # uma linha de código repetida\n';

// The replies that froze the page, each a few lines of the stand-in service's script.
const replies: [string, Partial<ScriptedReply>][] = [
  ['one 5.3 MB code block', { head: '```python\n', line: codeLine, times: 100_000, tail: '```' }],
  ['one 50 MB code block', { head: '```python\n', line: codeLine, times: 950_000, tail: '```' }],
  ['100,000 list items (1.3 MB)', { line: '- item 1234\n', times: 100_000 }],
  ['20,000 inline formulas', { line: 'Seja $x_{1}^{2} + y$ ok.\n', times: 20_000 }],
  ['a table of 10,000 columns', { head: row + `|${'---|'.repeat(10_000)}\n`, line: row, times: 3 }],
  ['a list nested 5,000 levels', { line: '- nível\n', indent: '\t', times: 5_000 }],
];

// FNV-1a over UTF-16 units, the same in the page and here.
function digest(text: string): number {
  let hash = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) hash = Math.imul(hash ^ text.charCodeAt(i), 0x01000193) >>> 0;
  return hash;
}

const shownLength = `${lastReply}.querySelector('.vb-bubble-assistant').textContent.length`;

it.each(replies)('%s: arrives, the page answers, memory stays bounded and the copy is whole', async (_name, script) => {
  const full: ScriptedReply = { head: '', line: '', times: 1, indent: '', tail: '', pieceChars: 65_536, ...script };
  const text = scriptedText(full).trimEnd();
  await app.browser.execute(() => document.querySelector<HTMLElement>('.vb-new-conversation')?.click());
  await until(`!document.querySelector('.vb-thread-inner .vb-msg')`, 'the conversation did not close');

  const before = pssMiB(web);
  let most = before;
  const sampler = setInterval(() => (most = Math.max(most, pssMiB(web))), 250);
  try {
    await control('/__test/reply', full);
    await send('Uma resposta enorme, por favor');
    await until(`${idle} && ${lastReply}?.querySelector('.vb-dobra')`, 'the reply did not end with its fold', 180_000);
  } finally {
    clearInterval(sampler);
  }
  most = Math.max(most, pssMiB(web));
  expect(most - before, `web process ${before.toFixed(0)} → ${most.toFixed(0)} MiB`).toBeLessThanOrEqual(500);

  // The page still draws frames and answers a script.
  expect(await app.browser.executeAsync((done: (n: number) => void) => requestAnimationFrame(() => done(1)))).toBe(1);

  const shown = await page<number>(shownLength);
  expect(shown).toBeLessThan(text.length);
  await app.browser.execute(`${lastReply}.querySelector('.vb-dobra-mais').click()`);
  await until(`${shownLength} > ${shown}`, '"Mostrar tudo" showed nothing more');

  const copyButton = `${lastReply}.querySelector('.vb-msg-actions button[aria-label="Copiar"]')`;
  await app.browser.execute(`${copyButton}.click()`);
  await until(`${copyButton}.title === 'Copiado'`, 'the reply was not copied');
  const copied = await app.browser.executeAsync((done: (copy: { length: number; hash: number } | string) => void) => {
    navigator.clipboard.readText().then((copy) => {
      let hash = 0x811c9dc5;
      for (let i = 0; i < copy.length; i++) hash = Math.imul(hash ^ copy.charCodeAt(i), 0x01000193) >>> 0;
      done({ length: copy.length, hash });
    }, (error: unknown) => done(String(error)));
  });
  expect(copied).toEqual({ length: text.length, hash: digest(text) });
}, 300_000);
