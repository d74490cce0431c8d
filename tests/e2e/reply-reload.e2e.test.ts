// A page ended for its memory while a new chat's first reply arrives is loaded again in that
// conversation, with the reply as the service has it, rather than on an empty new chat.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { control, createTestUser, signIn, startApp, type AppSession } from './harness';
import { idle, lastReply, lastUser, threadPage } from './thread';
import { swellPage } from './web-process';

const email = `recarga-${Date.now()}@vebochat.test`;
let app: AppSession;
const { until, page, send } = threadPage(() => app);

beforeAll(async () => {
  const token = await createTestUser(email, 'Teste Recarga');
  // A limit an ordinary allocation of the page passes.
  app = await startApp({ attached: true, env: { VEBO_TEST_PAGE_MEMORY_LIMIT_MB: '400' } });
  await signIn(app, token);
}, 120_000);
afterAll(async () => {
  await control('/__test/delay', { eventMs: 0 });
  await app?.close();
});

describe('a page lost while a new chat’s first reply arrives', () => {
  it('comes back in that conversation with the reply shown', { timeout: 120_000 }, async () => {
    // Slow events: the reply is still arriving when the page is ended.
    await control('/__test/delay', { eventMs: 300 });
    await send('Uma pergunta antes da perda');
    await until(`!${idle}`, 'the reply did not start');
    await swellPage(app);
    const deadline = Date.now() + 30_000;
    while (!app.log().includes('exceeded its memory limit')) {
      if (Date.now() > deadline) throw new Error('the page was never ended for its memory');
      await new Promise((done) => setTimeout(done, 100));
    }
    await control('/__test/delay', { eventMs: 0 });
    await app.reconnect();
    await until(`${lastUser}?.textContent.includes('Uma pergunta antes da perda')`, 'the conversation did not open again', 30_000);
    await until(`${idle} && ${lastReply}?.querySelector('.vb-msg-actions')`, 'the reply was not shown', 60_000);
    expect(await page<string>(`${lastReply}.textContent`)).not.toBe('');
  });
});
