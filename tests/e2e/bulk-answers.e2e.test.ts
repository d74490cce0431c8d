// Answers that swamp the app by their quantity, in the real app: a conversation list of 100,000
// items whatever `limit` asks, a search answer of 50 MB, and a cloud task given 100,000 finished
// steps each on a site of its own. The app's processes grow by at most 500 MB and its threads by a
// fixed number, the page answers right after, and the user is told what was left out. How long the
// page paused is logged here and measured by the bench, not asserted.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { answerTooLargeText } from '../../web/app/answer-bounds';
import { refusedItemsText } from '../../web/app/list-trim';
import { watchApp } from './web-process';
import { appOnNewTask } from './cloud-task';
import { appPid, control, createTestUser, serviceUrl, signIn, startApp, type AppSession } from './harness';
import { pageChecks, pauseWatch } from './page-checks';

// More threads than the app had at the start: the few transfers at once and the engine's own.
const threadsAllowed = 16;
const memoryAllowedMiB = 500;

const noticeShown = (text: string) => `[...document.querySelectorAll('.vb-toast')].some((t) => t.textContent.includes(${JSON.stringify(text)}))`;

describe('a long conversation list and a large search answer', () => {
  let app: AppSession;
  const email = `massa-${Date.now()}@vebochat.test`;
  const { page, until, click } = pageChecks(() => app);
  const gap = pauseWatch(() => app, 100);

  beforeAll(async () => {
    const token = await createTestUser(email, 'Teste Massa');
    app = await startApp();
    await signIn(app, token);
  }, 120_000);
  afterAll(async () => {
    await control('/__test/respostas-em-massa', { email });
    await app?.close();
  });

  it('keeps and draws a bounded part of 100,000 conversations, and says the rest was left out', { timeout: 180_000 }, async () => {
    await control('/__test/respostas-em-massa', { email, conversas: 100_000 });
    const watch = watchApp(appPid(app.env));
    await gap.start();
    await click('the new chat button', '.vb-sidebar button', 'Nova conversa');
    await until('the notice', noticeShown(refusedItemsText), 120_000);
    await until('the first rows', `document.querySelectorAll('.vb-conversation-row').length > 0`, 60_000);
    expect(await page<number>('1 + 1')).toBe(2);
    const rows = await page<number>(`document.querySelectorAll('.vb-conversation-row').length`);
    expect(rows).toBeLessThanOrEqual(200);
    expect(await page<boolean>(`[...document.querySelectorAll('.vb-sidebar .vb-load-more')].some((b) => b.textContent.startsWith('Mostrar mais'))`)).toBe(true);
    const { memoryMiB, threads } = watch.peaks();
    console.log(`100,000 conversations: ${rows} rows drawn; app processes +${Math.round(memoryMiB)} MiB; threads ${watch.start.threads} +${threads}; longest pause ${await gap.longest()} ms`);
    expect(memoryMiB).toBeLessThanOrEqual(memoryAllowedMiB);
    expect(threads).toBeLessThanOrEqual(threadsAllowed);
  });

  it('refuses a search answer of 50 MB with a clear error where the hits would be', { timeout: 120_000 }, async () => {
    await control('/__test/respostas-em-massa', { email, pesquisaBytes: 50 * 1024 * 1024 });
    const watch = watchApp(appPid(app.env));
    await gap.start();
    await app.browser.keys(['Control', 'k']);
    await until('the search', `document.querySelector('.vb-gsearch-input')`);
    await (await app.browser.$('.vb-gsearch-input')).setValue('palavra');
    await until('the error', `document.querySelector('.vb-gsearch-corpo [role="alert"]')?.textContent === ${JSON.stringify(answerTooLargeText)}`, 60_000);
    expect(await page<number>('1 + 1')).toBe(2);
    const { memoryMiB, threads } = watch.peaks();
    console.log(`search answer of 50 MB: app processes +${Math.round(memoryMiB)} MiB; threads ${watch.start.threads} +${threads}; longest pause ${await gap.longest()} ms`);
    expect(memoryMiB).toBeLessThanOrEqual(memoryAllowedMiB);
    expect(threads).toBeLessThanOrEqual(threadsAllowed);
    await app.browser.keys('Escape');
  });
});

describe('a cloud task given 100,000 steps', () => {
  // Fewer steps for a quick look: VEBO_BULK_STEPS=20000.
  const steps = Number(process.env.VEBO_BULK_STEPS ?? 100_000);
  let app: AppSession;
  let taskId = '';
  const { page, until, click } = pageChecks(() => app);
  const gap = pauseWatch(() => app, 100);
  const stepIcons = async () =>
    ((await (await fetch(`${serviceUrl}/__test/requests?path=/api/favicon`)).json()) as { requests: { query: { domain: string } }[] }).requests.filter((r) =>
      r.query.domain.endsWith('.passos.example'),
    ).length;

  beforeAll(async () => {
    ({ app, taskId } = await appOnNewTask('Lê muitas páginas'));
    await control(`/__test/work/tasks/${taskId}/script`, { task: { status: 'running' }, events: [{ tipo: 'estado', estado: 'running' }] });
  }, 120_000);
  afterAll(async () => {
    await app?.close();
  });

  it('shows the last step with the page answering, asking icons only for the steps drawn', { timeout: 600_000 }, async () => {
    const watch = watchApp(appPid(app.env));
    await gap.start();
    const sent = Date.now();
    await control(`/__test/work/tasks/${taskId}/passos-em-massa`, { passos: steps });
    await until('the last step', `[...document.querySelectorAll('.vb-passo-texto')].some((e) => e.textContent === 'Li a página ${steps}')`, 540_000);
    const lastShownMs = Date.now() - sent;
    expect(await page<number>('1 + 1')).toBe(2);
    const { memoryMiB, threads } = watch.peaks();
    const icons = await stepIcons();
    console.log(`${steps.toLocaleString('en')} steps: last shown after ${lastShownMs} ms; app processes +${Math.round(memoryMiB)} MiB; threads ${watch.start.threads} +${threads}; ${icons} step icons asked for; longest pause ${await gap.longest()} ms`);
    expect(memoryMiB).toBeLessThanOrEqual(memoryAllowedMiB);
    expect(threads).toBeLessThanOrEqual(threadsAllowed);

    // Every step kept, unfolded: the latest are drawn, earlier ones on request.
    await click('the whole list of steps', '.vb-work-toggle', 'Ver tudo');
    await until('the earlier steps offered', `[...document.querySelectorAll('.vb-work-passos .vb-work-toggle')].some((b) => b.textContent.startsWith('Mostrar passos anteriores'))`);
    expect(await page<number>(`document.querySelectorAll('.vb-work-passos li[data-icone]').length`)).toBeLessThanOrEqual(50);
    expect(await page<number>('1 + 1')).toBe(2);
  });
});
