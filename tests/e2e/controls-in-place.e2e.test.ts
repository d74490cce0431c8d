// Nothing covers or moves a control the user is about to press, in the real app at 1100 × 760 and
// 900 × 700: the thank-you after feedback and the update banner leave the composer's controls in
// reach; choosing a feedback reason leaves "Enviar" where it was; the "Tarefas" dialog keeps its
// buttons in place across a tab switch and "Executar agora".
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { control, createTestUser, reloadPage, serviceUrl, signIn, startApp, waitForComposer, type AppSession } from './harness';
import { idle, lastReply, threadPage } from './thread';

type Box = { left: number; top: number; width: number; height: number };

const sizes = [
  [1100, 760],
  [900, 700],
] as const;

describe('controls stay in reach and in place', () => {
  let app: AppSession;
  const email = `no-lugar-${Date.now()}@vebochat.test`;
  const { until, page, send } = threadPage(() => app);

  const resize = async (width: number, height: number) => {
    await app.browser.setWindowSize(width, height);
    await until(`window.innerWidth === ${width} && window.innerHeight === ${height}`, `the window did not become ${width} × ${height}`);
  };
  // The composer's buttons that a press at their centre would not reach.
  const coveredComposerControls = () =>
    page<string[]>(`[...document.querySelectorAll('.vb-composer-controls button')].filter((b) => b.offsetParent !== null)
      .filter((b) => { const r = b.getBoundingClientRect(); return !b.contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2)); })
      .map((b) => b.getAttribute('aria-label') || b.textContent)`);
  // Where the elements stand once every transition has ended, to the pixel.
  const boxesOf = async (selector: string) => {
    await until(`!document.getAnimations().some((a) => a.playState === 'running' && a.effect?.getComputedTiming().iterations !== Infinity)`, 'the page did not settle');
    return page<Box[]>(`[...document.querySelectorAll(${JSON.stringify(selector)})].map((e) => {
      const r = e.getBoundingClientRect(); return { left: Math.round(r.left), top: Math.round(r.top), width: Math.round(r.width), height: Math.round(r.height) }; })`);
  };
  // A real pointer press on the first element of `selector` whose text holds `text`.
  const press = async (selector: string, text: string) => {
    const find = `[...document.querySelectorAll(${JSON.stringify(selector)})].findIndex((e) => e.textContent.includes(${JSON.stringify(text)}))`;
    await until(`${find} >= 0`, `no ${selector} "${text}"`);
    await (await app.browser.$$(selector))[await page<number>(find)].click();
  };

  beforeAll(async () => {
    const token = await createTestUser(email, 'Teste No Lugar');
    app = await startApp();
    await signIn(app, token);
  }, 120_000);
  afterAll(async () => {
    await control('/__test/update-feed', { feed: null });
    await app?.close();
  });

  it('keeps "Enviar" in place when a reason is chosen, and the thank-you off the composer', async () => {
    for (const [width, height] of sizes) {
      await resize(width, height);
      await send(`Uma receita de sopa para ${width}`);
      await until(`${idle} && ${lastReply}?.querySelector('button[aria-label="Má resposta"]')`, 'no rating buttons');
      await app.browser.execute(`${lastReply}.querySelector('button[aria-label="Má resposta"]').click()`);
      await until(`document.querySelector('.vb-feedback-enviar')`, 'no reasons sheet');
      const before = await boxesOf('.vb-feedback-enviar');
      await press('.vb-feedback-motivo', 'Incompleta');
      await until(`document.querySelector('.vb-feedback-motivo-ativo')`, 'the reason was not chosen');
      expect(await boxesOf('.vb-feedback-enviar'), `${width}`).toEqual(before);

      await press('.vb-feedback-enviar', 'Enviar');
      await until(`!document.querySelector('.vb-feedback') && document.querySelector('.vb-toast')`, 'no thank-you');
      expect(await coveredComposerControls(), `${width}`).toEqual([]);
    }
  }, 120_000);

  it('shows the update banner, and its failure, where the composer stays in reach', async () => {
    await control('/__test/update-feed', {
      feed: {
        version: '9.9.9',
        platforms: { 'linux-x86_64': { url: `${serviceUrl}/descargas/desktop/VeboChat_9.9.9_linux-x86_64.tar.gz`, signature: 'c2VtIGFzc2luYXR1cmE=' } },
      },
    });
    await resize(1100, 760);
    await reloadPage(app, 40_000);
    await waitForComposer(app);
    // In a conversation, where the composer sits at the bottom of the window.
    await send('Que versão tenho?');
    await until(idle, 'the reply did not end');
    await until(`document.querySelector('.vb-atualizacao')?.textContent.includes('Nova versão disponível')`, 'no update banner', 30_000);
    for (const [width, height] of sizes) {
      await resize(width, height);
      expect(await coveredComposerControls(), `${width}`).toEqual([]);
    }
    await press('.vb-atualizacao-acao', 'Atualizar');
    await until(`document.querySelector('.vb-atualizacao .vb-atualizacao-fechar')`, 'the failed install was not shown', 30_000);
    for (const [width, height] of sizes) {
      await resize(width, height);
      expect(await coveredComposerControls(), `${width}`).toEqual([]);
    }
    await (await app.browser.$('.vb-atualizacao-fechar')).click();
    await until(`!document.querySelector('.vb-atualizacao')`, 'the banner did not close');
  }, 120_000);

  it('keeps the "Tarefas" dialog\'s buttons in place across a tab switch and "Executar agora"', async () => {
    await control('/__test/work/schedules', {
      email,
      estado: 'ativo',
      schedule: {
        titulo: 'Resumo da tarde',
        objetivo: 'Resume as notícias da tarde.',
        cron: '0 17 * * 1-5',
        fusoHorario: 'Europe/Lisbon',
        modoAprovacao: 'manual',
        marca: 'ruvel',
        sites: [],
        conectores: null,
        avisos: { fim: true, precisaDeMim: true },
        politicaSessao: 'nova',
      },
    });
    const steady = '.vb-tasks-dialog [role="tab"], .vb-tasks-dialog .vb-modal-close';
    for (const [width, height] of sizes) {
      await resize(width, height);
      await press('.vb-nav-item', 'Tarefas');
      await until(`document.querySelector('.vb-tasks-dialog [role="tab"]')`, 'no tasks dialog');
      const tabs = await boxesOf(steady);
      await press('.vb-tasks-dialog [role="tab"]', 'Agendadas');
      await until(`document.querySelector('.vb-schedule-actions')`, 'no schedules');
      expect(await boxesOf(steady), `${width}`).toEqual(tabs);

      const actions = await boxesOf('.vb-schedule-actions button');
      await press('.vb-schedule-actions button', 'Executar agora');
      await until(`document.querySelector('.vb-tasks-notice')?.textContent.includes('está na fila')`, 'no queued notice');
      await until(`document.querySelector('.vb-schedule-runs li')`, 'no run shown');
      expect(await boxesOf('.vb-schedule-actions button'), `${width}`).toEqual(actions);
      expect(await boxesOf(steady), `${width}`).toEqual(tabs);

      await app.browser.keys('Escape');
      await until(`!document.querySelector('.vb-tasks-dialog')`, 'the dialog did not close');
    }
  }, 120_000);
});
