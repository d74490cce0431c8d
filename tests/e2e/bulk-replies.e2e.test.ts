// Quantity in the chat, in the real app: a reply sent as a million one-character events arrives
// whole, the page answers right after, and the app's processes (the app, its web and network
// processes) grow by at most 500 MB; a conversation of 500 exchanges opens drawn whole and in
// order, and the short one opened after it shows without drawing the long one again. Stall and timing figures go to the bench.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { appPid, control, createTestUser, signIn, startApp, type AppSession } from './harness';
import { pageChecks, pauseWatch } from './page-checks';
import { idle, lastReply, threadPage } from './thread';
import { watchApp } from './web-process';

const email = `quantidade-${Date.now()}@vebochat.test`;
let app: AppSession;
const { send } = threadPage(() => app);
const { page, until } = pageChecks(() => app);
const gap = pauseWatch(() => app, 100);

beforeAll(async () => {
  const token = await createTestUser(email, 'Teste Quantidade');
  app = await startApp();
  await signIn(app, token);
  await app.browser.setTimeout({ script: 30_000 });
}, 120_000);
afterAll(async () => {
  await app?.close();
});

// The clipboard's text after "Copiar" on the last reply: its length and whether it is all "a".
async function copiedReply(): Promise<{ length: number; onlyA: boolean } | string> {
  const copyButton = `${lastReply}.querySelector('.vb-msg-actions button[aria-label="Copiar"]')`;
  await app.browser.execute(`${copyButton}.click()`);
  await until('the copy', `${copyButton}.title === 'Copiado'`);
  return app.browser.executeAsync((done: (copy: { length: number; onlyA: boolean } | string) => void) => {
    navigator.clipboard.readText().then(
      (copy) => done({ length: copy.length, onlyA: /^a*$/.test(copy) }),
      (error: unknown) => done(String(error)),
    );
  });
}

describe('a reply of a million one-character events', () => {
  it('arrives whole, the page answers right after, and memory stays within 500 MB', { timeout: 300_000 }, async () => {
    const events = 1_000_000;
    const watch = watchApp(appPid(app.env));
    await gap.start();
    await control('/__test/delta-flood', { events });
    await send('Uma enxurrada de pedaços, por favor');
    await until('the whole reply', `${idle} && ${lastReply}?.querySelector('.vb-msg-actions')`, 240_000);
    expect(await app.browser.executeAsync((done: (n: number) => void) => requestAnimationFrame(() => done(1)))).toBe(1);
    expect(await page<number>('1 + 1')).toBe(2);
    const { memoryMiB, byProcess } = watch.peaks();
    console.log(`${events} deltas: app processes +${Math.round(memoryMiB)} MiB (peaks ${JSON.stringify(byProcess)}); longest pause ${await gap.longest()} ms`);
    expect(memoryMiB).toBeLessThanOrEqual(500);
    expect(await copiedReply()).toEqual({ length: events, onlyA: true });
  });
});

describe('a conversation of 500 exchanges', () => {
  it('opens drawn whole and in order, and the short one opened after it shows', { timeout: 180_000 }, async () => {
    const long = (await control('/__test/long-conversation', { email, exchanges: 500, title: 'Conversa muito longa' })) as { id: string };
    const short = (await control('/__test/long-conversation', { email, exchanges: 1, title: 'Conversa curta' })) as { id: string };
    // A new conversation reloads the list; the seeded ones come with it.
    await app.browser.execute(() => document.querySelector<HTMLElement>('.vb-new-conversation')?.click());
    const open = (title: string) =>
      until(
        `the row "${title}"`,
        `(() => { const row = [...document.querySelectorAll('.vb-conversation')].find((r) => r.textContent.includes(${JSON.stringify(title)})); row?.click(); return !!row; })()`,
      );
    await open('Conversa muito longa');
    const rows = `[...document.querySelectorAll('.vb-thread-inner .vb-msg[id]')]`;
    await until('the whole long thread', `${rows}.length === 1000`, 120_000);
    const order = await page<string[]>(`${rows}.map((row) => row.id)`);
    const ids = order.map((id) => id.replace(/^msg-/, ''));
    expect(new Set(ids).size).toBe(1000);
    expect(await page<string>(`${rows}.at(-1).textContent`)).toContain('Resposta 500:');
    expect(await page<string>(`${rows}.at(1).textContent`)).toContain('Resposta 1:');
    expect(long.id).not.toBe(short.id);

    // The menu of an older reply, the last row of its group, opens without the group clipping it.
    const older = `document.getElementById(${JSON.stringify(order[47])})`;
    await app.browser.execute(`${older}.scrollIntoView({ block: 'center' }); ${older}.querySelector('[aria-label="Mais ações"]').click()`);
    await until('the older reply\'s menu', `${older}.querySelector('.vb-menu')`);
    expect(await page<string>(`getComputedStyle(${older}.closest('.vb-thread-group')).contentVisibility`)).toBe('visible');
    await app.browser.keys('Escape');

    // Rows of the long thread taken out of the page: once, with the screen left; the next screen
    // draws none of them again on its way to the short one.
    await page(`(() => {
      const ids = new Set(${JSON.stringify(order)});
      window.__removedLong = 0;
      new MutationObserver((records) => {
        for (const record of records)
          for (const node of record.removedNodes)
            if (node instanceof Element) for (const row of node.querySelectorAll('.vb-msg[id]')) if (ids.has(row.id)) window.__removedLong++;
      }).observe(document.body, { childList: true, subtree: true });
    })()`);
    const left = Date.now();
    await open('Conversa curta');
    await until('the short thread', `${rows}.length === 2 && ${rows}.at(-1).textContent.includes('Resposta 1:')`);
    console.log(`from 500 exchanges to the short conversation: ${Date.now() - left} ms`);
    expect(await page<number>('window.__removedLong')).toBe(1000);
    expect(await page<number>('1 + 1')).toBe(2);
  });
});
