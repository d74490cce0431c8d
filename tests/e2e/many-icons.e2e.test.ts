// A reply whose sixty sources each have an icon made to swamp the app, in the real app: icons of
// 31 MB (with and without a declared length) whose last byte is held back are refused past the
// icons' own bound, each source shows the globe in its place, the app's processes (the app, its
// web and network processes) stay within 500 MB of where they were and its threads within a fixed
// number, and the page answers at once. Slow icons within the bound wait their turn without a
// thread each, and those the page stops asking for are never fetched. Ordinary icons still show.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { appPid, control, createTestUser, serviceUrl, signIn, startApp, type AppSession } from './harness';
import { pageChecks, pauseWatch } from './page-checks';
import { idle, lastReply, threadPage } from './thread';
import { watchApp } from './web-process';

// The domains of the icons the service was asked for, in order.
const iconRequests = async () =>
  ((await (await fetch(`${serviceUrl}/__test/requests?path=/api/favicon`)).json()) as { requests: { query: { domain: string } }[] }).requests.map((r) => r.query.domain);
const isHeavy = (domain: string) => domain.endsWith('.pesado.example');

// More threads than the app had at the start: the few transfers at once and the engine's own.
const threadsAllowed = 16;

describe('sixty icons made to swamp the app', () => {
  let app: AppSession;
  const { send } = threadPage(() => app);
  const { page, until } = pageChecks(() => app);
  const gap = pauseWatch(() => app, 100);
  const dialog = `document.querySelector('[role="dialog"].vb-src-dialog')`;
  const openSources = (reply: string) => until('the sources dialog', `(() => { ${reply}.querySelector('.vb-src-pill').click(); return ${dialog}?.querySelectorAll('.vb-src-item').length > 0; })()`);
  const closeSources = async () => {
    await app.browser.keys('Escape');
    await until('the dialog closed', `!${dialog}`);
  };
  const shownIcons = `${dialog}.querySelectorAll('img.vb-src-favicon[src^="blob:"]').length`;
  const globes = `${dialog}.querySelectorAll('svg.vb-src-favicon').length`;

  beforeAll(async () => {
    const token = await createTestUser(`icones-${Date.now()}@vebochat.test`, 'Teste Ícones');
    app = await startApp();
    await signIn(app, token);
  }, 120_000);
  afterAll(async () => {
    await control('/__test/favicons-pesados', {});
    await app?.close();
  });

  it('still shows ordinary icons', async () => {
    await send('Mostra as fontes');
    await until('the reply', `${idle} && ${lastReply}?.querySelector('.vb-src-pill')`);
    await openSources(lastReply);
    await until('both icons', `${shownIcons} === 2`);
    await closeSources();
  });

  it.each([{ declared: true }, { declared: false }])(
    'shows the globe for every icon of 31 MB (length declared: $declared) within the bounds',
    { timeout: 180_000 },
    async ({ declared }) => {
      await control('/__test/favicons-pesados', { bytes: 31 * 1024 * 1024, holdMs: 25_000, declared });
      await send(`Mostra as fontes pesadas (${declared ? 'com' : 'sem'} tamanho)`);
      await until('the reply', `${idle} && ${lastReply}?.querySelector('.vb-src-pill')?.textContent.includes('60')`);
      const watch = watchApp(appPid(app.env));
      await gap.start();
      const opened = Date.now();
      await openSources(lastReply);
      await until('a globe for every source', `${globes} === 60`, 120_000);
      const settledMs = Date.now() - opened;
      expect(await page<number>('1 + 1')).toBe(2);
      const { memoryMiB, threads } = watch.peaks();
      console.log(`60 icons of 31 MB, declared ${declared}: all refused in ${settledMs} ms; app processes +${Math.round(memoryMiB)} MiB; threads ${watch.start.threads} +${threads}; longest pause ${await gap.longest()} ms`);
      expect(memoryMiB).toBeLessThanOrEqual(500);
      expect(threads).toBeLessThanOrEqual(threadsAllowed);
      await closeSources();
    },
  );

  it('lets slow icons wait their turn without a thread each, and never fetches those no longer shown', { timeout: 120_000 }, async () => {
    await control('/__test/favicons-pesados', { bytes: 4096, holdMs: 4_000, declared: true });
    const before = (await iconRequests()).length;
    const watch = watchApp(appPid(app.env));
    await openSources(lastReply);
    await until('the first icons', `${shownIcons} > 0`, 60_000);
    const { threads } = watch.peaks();
    console.log(`60 slow icons: threads ${watch.start.threads} +${threads}`);
    expect(threads).toBeLessThanOrEqual(threadsAllowed);
    await closeSources();

    // Ordinary icons asked for now come next: the ones no longer shown left the queue, so none of
    // them is fetched after (at four seconds for four at a time they would take a minute).
    await openSources(`[...document.querySelectorAll('.vb-thread-inner .vb-msg-assistant')].find((m) => m.querySelector('.vb-src-pill')?.textContent.includes('· 3'))`);
    await until('both ordinary icons', `${shownIcons} === 2`, 30_000);
    const asked = (await iconRequests()).slice(before);
    const firstOrdinary = asked.findIndex((domain) => !isHeavy(domain));
    expect(asked.slice(firstOrdinary).filter(isHeavy)).toEqual([]);
    expect(asked.filter(isHeavy).length).toBeLessThan(60);
    await closeSources();
    expect(await page<number>('1 + 1')).toBe(2);
  });
});
