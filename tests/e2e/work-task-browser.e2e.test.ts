// The task browser in the real application: a task window opened on an HTTPS test site
// that this test serves on loopback under dotted test host names. Only a build with the
// test hooks (-DVEBO_TEST_HOOKS=ON) routes those names to loopback and accepts the test
// certificate; the test is skipped for any other build.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { startApp, type AppSession, type Envelope } from './harness';
import { startTestSite, withTestHooks, type TestSite } from './test-site';

describe.skipIf(!withTestHooks)('task browser', () => {
  let site: TestSite;
  let app: AppSession;

  beforeAll(async () => {
    site = await startTestSite();
    app = await startApp({ env: site.env });
  });

  afterAll(async () => {
    await app?.close();
    site?.close();
  });

  // A reading may meet the page still moving after an action; the agent reads again.
  async function observe(id: string): Promise<Envelope> {
    let reply: Envelope = {};
    for (let attempt = 0; attempt < 20; attempt++) {
      reply = await app.bridge('work_observe', { id });
      if (reply.err !== 'A página mudou. Observa novamente.') break;
      await new Promise((r) => setTimeout(r, 100));
    }
    return reply;
  }

  it('opens a task window, reads the page, acts only when approved and stops', async () => {
    const started = await app.bridge('work_start', {
      url: 'https://shop.vebo-test.example/index.html', sites: ['https://pay.vebo-test.example'],
    });
    expect(started.err).toBeUndefined();
    const id = started.ok as string;
    expect(id).toMatch(/^work-\d+$/);
    expect((await app.bridge('work_start', { url: 'https://pay.vebo-test.example/', sites: [] })).err)
      .toBe('Termina a sessão anterior primeiro.');

    const first = await observe(id);
    const page = first.ok as { url: string; title: string; text: string; elements: { id: number; label: string }[] };
    expect(page.url).toBe('https://shop.vebo-test.example/index.html');
    expect(page.title).toBe('Loja');
    expect(page.text).toContain('ponte:false');

    const target = (label: string) => page.elements.find((e) => e.label === label)!.id;
    expect((await app.bridge('work_prepare', { id, action: 'click', target: target('Site estranho') })).err)
      .toBe('Este destino está fora dos sites autorizados.');
    const prepared = await app.bridge('work_prepare', { id, action: 'click', target: target('Ver produto'), value: null });
    const ticket = (prepared.ok as { ticket: number; destination: string }).ticket;
    expect((prepared.ok as { destination: string }).destination).toBe('https://shop.vebo-test.example/produto.html');
    expect((await app.bridge('work_observe', { id })).err).toBe('Há uma ação pendente.');
    expect((await app.bridge('work_decide', { id, ticket, approve: true })).ok).toEqual({ ok: true, settled: true });
    expect((await app.bridge('work_decide', { id, ticket, approve: true })).err).toBe('Aprovação inválida ou já utilizada.');
    expect(((await observe(id)).ok as { url: string }).url).toBe('https://shop.vebo-test.example/produto.html');

    expect((await app.bridge('work_stop', { id })).ok).toBeNull();
    expect((await app.bridge('work_observe', { id })).err).toBe('Sessão terminada.');
  });
});
