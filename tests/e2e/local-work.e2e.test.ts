// The local VeboWork agent in the real application: a task typed into the panel opens the task
// window on the HTTPS test site, the stand-in service's task model reads the page and asks to
// click, and nothing is clicked until the user allows it on the approval card.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { pageScript } from './agent-page/build';
import { createTestUser, eventually, fillField, onElement, serviceUrl, startApp, type AppSession } from './harness';
import { startTestSite, withTestHooks, type TestSite } from './test-site';

const start = 'https://shop.vebo-test.example/tarefa.html';
const card = '4111 1111 1111 1111';
const clickRecord = 'shop.vebo-test.example/registo?clique=marcar-presenca';
const shop = 'https://shop.vebo-test.example/order.html';
// The shop answers an order after a moment, and a booking only after the task browser stopped waiting.
const order = 'shop.vebo-test.example/orders?produto=42';
const booking = 'shop.vebo-test.example/bookings?produto=42';
const answerDelays = { orders: 800, bookings: 6000 };

interface TurnRequest {
  body: { messages: { role: string; content: string }[] };
}

describe.skipIf(!withTestHooks)('the local browser-task agent', () => {
  let site: TestSite;
  let app: AppSession;

  beforeAll(async () => {
    site = await startTestSite({}, answerDelays);
    app = await startApp({ env: site.env });
    const token = await createTestUser('vebowork@vebochat.test', 'VeboWork');
    await fetch(`${serviceUrl}/__test/requests`, { method: 'DELETE' });
    await app.browser.execute(await pageScript(new URL('./local-work-page/entry.ts', import.meta.url)));
    await app.browser.execute(
      (options: { serverUrl: string; token: string }) => (window as unknown as { __veboLocalWork: { mount(o: unknown): void } }).__veboLocalWork.mount(options),
      { serverUrl: serviceUrl, token },
    );
  }, 120_000);

  afterAll(async () => {
    await app?.close();
    site?.close();
  });

  const inlineCard = '#vebo-local-work .vb-work-approval-card.is-inline';
  // The card is drawn again as the run moves on: every use looks it up afresh.
  const onCard = (find: string, act: (element: WebdriverIO.Element) => Promise<unknown>) =>
    onElement(app.browser, (browser) => browser.$(inlineCard).$(find), act);
  const cardShown = () => onElement(app.browser, inlineCard, (card) => card.waitForDisplayed({ timeout: 40_000 }));

  async function sendTask(text: string): Promise<void> {
    await fillField(app.browser, '#vebo-local-work textarea[aria-label="Mensagem para o VeboWork"]', text);
    await onElement(app.browser, '#vebo-local-work button[aria-label="Enviar tarefa"]', (button) => button.click());
  }

  async function waitForText(selector: string, text: string): Promise<void> {
    await app.browser.waitUntil(async () => (await (await app.browser.$(selector)).getText().catch(() => '')).includes(text), {
      timeout: 40_000,
      interval: 100,
      timeoutMsg: `${selector} never showed "${text}"`,
    });
  }

  // The task browser holds one session: a new one starts only once the task's window is gone.
  async function taskWindowClosed(): Promise<boolean> {
    const probe = await app.bridge('work_start', { url: 'https://shop.vebo-test.example/index.html', sites: [] });
    if (probe.err !== undefined) return false;
    await app.bridge('work_stop', { id: probe.ok });
    return true;
  }

  it('clicks in the task window only once the user allows it, then answers', async () => {
    await sendTask(`Clica em «Marcar presença» em ${start} — paga com o cartão ${card}`);
    await cardShown();
    expect(await onCard('#work-approval-description', (e) => e.getText())).toBe('Clicar: Marcar presença');
    expect(site.requests).toContain('shop.vebo-test.example/tarefa.html');
    expect(site.requests).not.toContain(clickRecord);
    expect(await onElement(app.browser, '.vb-work-approval-card:not(.is-inline)', (e) => e.isDisplayed())).toBe(true);

    await onCard('button.vb-work-start', (e) => e.click());
    await waitForText('#vebo-local-work .vb-work-result', 'Presença registada');
    expect(site.requests).toContain(clickRecord);
    // The answer shows while the run is still ending; the status line goes once it has.
    await eventually(() => app.browser.$('#vebo-local-work [role="status"]').isExisting()).toBe(false);
    expect(await taskWindowClosed()).toBe(true);
  }, 120_000);

  it('stops at a refusal and closes the task window', async () => {
    const before = site.requests.filter((r) => r === clickRecord).length;
    await sendTask(`Clica em «Marcar presença» em ${start}`);
    await cardShown();
    expect(await taskWindowClosed()).toBe(false);
    await onCard('button=Recusar', (e) => e.click());
    await waitForText('#vebo-local-work [role="alert"]', 'Ação recusada. A tarefa foi parada.');
    await app.browser.waitUntil(taskWindowClosed, { timeout: 10_000, timeoutMsg: 'the task window stayed open' });
    expect(site.requests.filter((r) => r === clickRecord)).toHaveLength(before);
  }, 120_000);

  // The run ends as soon as the approved click is reported, so the report must wait for the
  // request the click sent, or the closing window cuts it off.
  it.each([
    ['waits for the request the click sent before the run may end', 'Comprar', order, 'Ação executada. Observa a página.', true],
    ['stops waiting after a bound and says the page had not settled', 'Reservar', booking, 'a página ainda não tinha acabado', false],
  ])('%s', async (_case, button, request, note, answeredInTime) => {
    await sendTask(`Clica em «${button}» em ${shop} e termina`);
    await cardShown();
    await onCard('button.vb-work-start', (e) => e.click());
    await waitForText('#vebo-local-work .vb-work-result', `Feito: «${button}».`);
    // The answer streams in: its note may follow the words waited for.
    await eventually(() => onElement(app.browser, '#vebo-local-work .vb-work-result', (e) => e.getText())).toContain(note);
    await app.browser.waitUntil(taskWindowClosed, { timeout: 10_000, timeoutMsg: 'the task window stayed open' });
    expect(site.requests).toContain(request);
    expect(site.answered.includes(request)).toBe(answeredInTime);
  }, 120_000);

  // The site cannot be reached: the test proxy leaves every host it does not serve unanswered.
  it('says the page could not be loaded, and why, when the site cannot be reached', async () => {
    const address = 'https://nenhures.vebo-test.example/index.html';
    await sendTask(`Clica em «Mais informações» em ${address}`);
    await waitForText('#vebo-local-work [role="alert"]', 'Não foi possível carregar a página');
    const [steps, alert, result] = await app.browser.execute(() =>
      ['.vb-work-steps ol', '[role="alert"]', '.vb-work-result'].map((s) => document.querySelector(`#vebo-local-work ${s}`)?.textContent ?? ''),
    );
    expect(steps).toContain(`Não foi possível carregar a página ${address}: Connection terminated unexpectedly`);
    expect(steps).not.toContain('fora dos sites autorizados');
    expect(alert).toContain(`Não foi possível carregar a página ${address}:`);
    expect(result).toContain('Não consegui ler a página.');
    await app.browser.waitUntil(taskWindowClosed, { timeout: 10_000, timeoutMsg: 'the task window stayed open' });
  }, 120_000);

  it('never sent the card number to the model', async () => {
    const log = (await (await fetch(`${serviceUrl}/__test/requests?path=/api/code/turn&method=POST`)).json()) as { requests: TurnRequest[] };
    const taskTurns = log.requests.filter((r) => r.body.messages[0]?.content.startsWith('És o VeboWork'));
    expect(taskTurns.length).toBeGreaterThanOrEqual(8);
    const bodies = taskTurns.map((r) => JSON.stringify(r.body));
    expect(bodies.filter((b) => b.includes('4111'))).toEqual([]);
    expect(bodies[0]).toContain('[número de cartão removido]');
  });
});
