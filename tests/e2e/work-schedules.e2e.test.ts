// Scheduled tasks in the real application against the stand-in service: the tasks dialog opened
// from the chat's sidebar, a new weekday schedule in Lisbon previewed, saved, paused, resumed and
// run now, with the run shown under it.
import { rmSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createTestUser, eventually, serviceUrl, signIn, startApp, type AppSession } from './harness';

interface ScheduleRecord {
  id: string;
  titulo: string;
  estado: string;
  descricao: string;
  gatilho: { cron: string; fusoHorario: string };
}

async function schedules(token: string): Promise<ScheduleRecord[]> {
  const response = await fetch(`${serviceUrl}/api/work/schedules`, { headers: { authorization: `Bearer ${token}` } });
  return ((await response.json()) as { agendamentos: ScheduleRecord[] }).agendamentos;
}

// The visible text of the page, blanks collapsed, for failure messages.
async function pageText(app: AppSession): Promise<string> {
  return app.browser.execute(() => document.body.innerText.replace(/\s+/g, ' ').slice(0, 800));
}

async function waitFor(app: AppSession, what: string, check: () => Promise<boolean>): Promise<void> {
  await app.browser
    .waitUntil(check, { timeout: 15_000, interval: 100 })
    .catch(async () => {
      throw new Error(`${what} did not happen; the page shows: ${await pageText(app)}`);
    });
}

// Clicks the first element matching the selector whose text or accessible label includes `text`.
async function click(app: AppSession, selector: string, text: string): Promise<void> {
  await waitFor(app, `a click on ${selector} "${text}"`, () =>
    app.browser.execute(
      (s: string, t: string) => {
        const hit = [...document.querySelectorAll<HTMLElement>(s)].find(
          (e) => !(e as HTMLButtonElement).disabled && ((e.textContent ?? '').includes(t) || (e.getAttribute('aria-label') ?? '').includes(t)),
        );
        hit?.click();
        return !!hit;
      },
      selector,
      text,
    ),
  );
}

// Sets a text field's value the way typing does, so React hears of it.
async function fill(app: AppSession, label: string, text: string): Promise<void> {
  const done = await app.browser.execute(
    (l: string, t: string) => {
      const field = [...document.querySelectorAll('label')].find((e) => e.querySelector('span')?.textContent === l)?.querySelector<
        HTMLInputElement | HTMLTextAreaElement
      >('input, textarea');
      if (!field) return false;
      const prototype = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
      Object.getOwnPropertyDescriptor(prototype, 'value')!.set!.call(field, t);
      field.dispatchEvent(new Event('input', { bubbles: true }));
      return true;
    },
    label,
    text,
  );
  if (!done) throw new Error(`no field "${label}"; the page shows: ${await pageText(app)}`);
}

const textOf = (app: AppSession, selector: string) =>
  app.browser.execute((s: string) => document.querySelector(s)?.textContent ?? '', selector);

describe('scheduled tasks', () => {
  let app: AppSession;
  let token: string;

  beforeAll(async () => {
    token = await createTestUser(`agenda-${Date.now()}@vebochat.test`, 'Teste Agenda');
    app = await startApp();
    await signIn(app, token);
  });
  afterAll(async () => {
    if (app) await app.close().catch(() => rmSync(app.home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 }));
  });

  it('creates a weekday schedule in Lisbon from the chat, pauses, resumes and runs it now', async () => {
    // The tasks entry shows once the work service said it keeps sessions; one press opens it.
    await click(app, '.vb-nav-item', 'Tarefas');
    await waitFor(app, 'the tasks dialog', () => app.browser.execute(() => !!document.querySelector('.vb-tasks-dialog')));
    await click(app, '[role="tab"]', 'Agendadas');
    await click(app, '.vb-schedules-top button', 'Nova tarefa agendada');

    await fill(app, 'Título', 'Resumo da manhã');
    await fill(app, 'O que o agente deve fazer', 'Resume as notícias do dia e diz-me as mais importantes.');
    await click(app, '.vb-schedule-presets label', 'Dias úteis às 8h30');
    expect(await app.browser.execute(() => document.querySelector<HTMLSelectElement>('.vb-schedule-form select')?.value)).toBe(
      'Europe/Lisbon',
    );
    await waitFor(app, 'the preview', async () => (await textOf(app, '.vb-schedule-preview strong')) === 'Dias úteis às 8h30');
    const preview = await textOf(app, '.vb-schedule-preview p');
    // Three weekday mornings at 8:30, Lisbon time.
    expect(preview).toMatch(/^Próximas execuções: (\S+ \d\d\/\d\d,? 08:30)( · \S+ \d\d\/\d\d,? 08:30){2}$/);

    await click(app, '.vb-schedule-form button[type="submit"]', 'Criar tarefa agendada');
    await waitFor(app, 'the saved notice', async () =>
      (await textOf(app, '.vb-tasks-notice')) === '«Resumo da manhã» agendada: dias úteis às 8h30.',
    );
    const [saved] = await schedules(token);
    expect(saved).toMatchObject({
      titulo: 'Resumo da manhã',
      estado: 'ativo',
      descricao: 'Dias úteis às 8h30',
      gatilho: { cron: '30 8 * * 1-5', fusoHorario: 'Europe/Lisbon' },
    });
    expect(await textOf(app, '.vb-schedule')).toMatch(/Ativa · Dias úteis às 8h30Próxima: \S+ \d\d\/\d\d,? 08:30/);
    expect(await textOf(app, '.vb-schedules-top span')).toBe('1 de 5 ativas · no máximo uma execução a cada 1 h');

    await click(app, '.vb-schedule-actions button', 'Pausar');
    await waitFor(app, 'the pause', async () => (await textOf(app, '.vb-schedule-state')) === 'Pausada');
    expect((await schedules(token))[0].estado).toBe('pausado');
    await click(app, '.vb-schedule-actions button', 'Retomar');
    await waitFor(app, 'the resume', async () => (await textOf(app, '.vb-schedule-state')) === 'Ativa');
    expect((await schedules(token))[0].estado).toBe('ativo');

    await click(app, '.vb-schedule-actions button', 'Executar agora');
    await waitFor(app, 'the queued notice', async () =>
      (await textOf(app, '.vb-tasks-notice')) === '«Resumo da manhã» está na fila. Avisamos-te quando terminar.',
    );
    await waitFor(app, 'the run', () => app.browser.execute(() => !!document.querySelector('.vb-schedule-runs li')));
    expect(await textOf(app, '.vb-schedule-runs li')).toMatch(/ · manualNa filaAbrir$/);
    // The list is asked for again after the run is queued: its last run may show a render later.
    await eventually(() => textOf(app, '.vb-schedule')).toContain('Última: na fila');

    // The run's conversation opens in the chat, and the dialog closes.
    await click(app, '.vb-schedule-run-open', 'Abrir');
    await waitFor(app, 'the run conversation', () =>
      app.browser.execute(
        () =>
          !document.querySelector('.vb-tasks-dialog') &&
          [...document.querySelectorAll('.vb-conversation-title')].some((e) => e.textContent === 'Resumo da manhã'),
      ),
    );
  });
});
