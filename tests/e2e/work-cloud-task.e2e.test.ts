// A cloud task in the real application against the stand-in service: the conversation switched to
// Work mode, a request with a site sent from the composer, and the task followed live in the
// thread while the test plays the agent: plan and steps, an action approved with "Permitir", a
// question answered from the composer, then the files and the result. After a reload the view
// picks the task up again, with each step once.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { pageChecks } from './page-checks';
import { control, createTestUser, fillField, reloadPage, serviceUrl, signIn, startApp, waitForComposer, type AppSession } from './harness';

interface TaskRecord {
  id: string;
  status: string;
  sessionId: string;
  conversationId: string;
  url: string;
  pending: unknown;
}

// A 1×1 JPEG, enough to stand for the browser's screenshot.
const screenshot =
  '/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAAMCAgICAgMCAgIDAwMDBAYEBAQEBAgGBgUGCQgKCgkICQkKDA8MCgsOCwkJDRENDg8QEBEQCgwSExIQEw8QEBD/yQALCAABAAEBAREA/8wABgAQEAX/2gAIAQEAAD8A0s8g/9k=';

describe('a cloud task in the chat', () => {
  let app: AppSession;
  let token: string;
  const email = `nuvem-${Date.now()}@vebochat.test`;

  const { page, until, click, switchToWork } = pageChecks(() => app);
  const compose = async (text: string) => {
    await fillField(app.browser, '.vb-composer-input', text);
    await app.browser.keys('Enter');
  };
  const tasks = async () => ((await control('/__test/work/tasks', { email })) as { tasks: TaskRecord[] }).tasks;
  const play = (taskId: string, move: Record<string, unknown>) => control(`/__test/work/tasks/${taskId}/script`, move);
  const sessionEvents = async (sessionId: string) => {
    const response = await fetch(`${serviceUrl}/api/work/sessions/${sessionId}`, { headers: { authorization: `Bearer ${token}` } });
    return ((await response.json()) as { eventos: { tipo: string; [key: string]: unknown }[] }).eventos;
  };
  const stepTexts = (scope: string) => page<string[]>(`[...document.querySelectorAll('${scope} .vb-work-passos li')].map((li) => li.textContent)`);

  beforeAll(async () => {
    token = await createTestUser(email, 'Teste Nuvem');
    app = await startApp();
    await signIn(app, token);
  });
  afterAll(async () => {
    await app?.close();
  });

  it('runs a task from Work mode: plan, steps, an approval, a question, files and the result', async () => {
    await switchToWork();
    await until('the Work welcome', `document.querySelector('.vb-welcome')?.dataset.modo === 'work' && document.querySelector('.vb-work-modelos')`);
    await compose('Compara os preços destes auscultadores em https://loja.example/auscultadores e https://outra.example.');

    await until('the task in the thread', `document.querySelector('.vb-msg-assistant .vb-work-task')`);
    const [task] = await tasks();
    expect(task).toMatchObject({ url: 'https://loja.example/auscultadores', status: 'queued' });

    await play(task.id, {
      task: { status: 'running' },
      events: [
        { tipo: 'estado', estado: 'running' },
        { tipo: 'plano', itens: [{ content: 'Abrir a loja', status: 'completed' }, { content: 'Comparar os preços', status: 'in_progress' }, { content: 'Fazer a tabela' }] },
        { tipo: 'passo', texto: 'Abri a página dos auscultadores' },
        { tipo: 'ferramenta', fase: 'fim', chamada: 'c1', rotulo: 'Li a lista de preços' },
      ],
    });
    await until('the plan and the steps', `document.querySelector('.vb-work-plano')?.textContent.includes('Comparar os preços') && document.querySelector('.vb-work-passos')?.textContent.includes('Li a lista de preços')`);
    await until('the running head', `document.querySelector('.vb-work-head').textContent.includes('A trabalhar · Passo 2 de 3')`);

    // A pending action, with the browser's screenshot: "Permitir" sends the decision.
    await play(task.id, {
      task: { status: 'approval', screenshot, pending: { id: 'k1', action: 'clicar', label: 'Adicionar ao carrinho', site: 'https://loja.example', expiresAt: Date.now() + 600_000 } },
      events: [{ tipo: 'estado', estado: 'approval', motivo: 'aprovacao' }],
    });
    await until('the approval card', `document.querySelector('.vb-work-confirm img') && document.querySelector('.vb-work-confirm')?.textContent.includes('Adicionar ao carrinho')`);
    expect(await page<string>(`document.querySelector('.vb-work-status').textContent`)).toBe('À espera de ti');
    await click('"Permitir"', '.vb-work-confirm button', 'Permitir');
    await until('the card gone', `!document.querySelector('.vb-work-confirm')`);
    expect((await sessionEvents(task.sessionId)).filter((e) => e.tipo === 'aprovacao')).toMatchObject([{ decisao: 'aprovada', ticket: 'k1', por: 'humano' }]);

    // A question, answered from the composer.
    await play(task.id, {
      task: { status: 'question', question: { id: 'p1', texto: 'Queres só os modelos sem fios?' } },
      events: [{ tipo: 'pergunta', id: 'p1', texto: 'Queres só os modelos sem fios?' }],
    });
    await until('the question', `document.querySelector('.vb-work-pergunta')?.textContent.includes('sem fios') && document.querySelector('.vb-composer-input')?.placeholder === 'Responde ao agente…'`);
    await compose('Sim, só sem fios.');
    await until('the answer taken', `!document.querySelector('.vb-work-pergunta') && document.querySelector('.vb-work-passos')?.textContent.includes('Sim, só sem fios.')`);
    expect((await sessionEvents(task.sessionId)).find((e) => e.tipo === 'pergunta' && e.resposta)).toMatchObject({ id: 'p1', resposta: 'Sim, só sem fios.' });
    expect((await tasks()).length).toBe(1);

    // The files and the result.
    await play(task.id, {
      files: [{ nome: 'comparacao.csv', mime: 'text/csv', texto: 'modelo,preço\nA,59' }],
      task: { status: 'done', result: '## Resultado\n\nO modelo A é o mais barato [1].\n\n## Fontes\n1. [Loja](https://loja.example/auscultadores)' },
      events: [
        { tipo: 'mensagem', autor: 'agente', final: true, texto: 'O modelo A é o mais barato.' },
        { tipo: 'estado', estado: 'done', resumo: 'ficheiros_prontos' },
      ],
    });
    await until('the result and its file', `document.querySelector('.vb-work-result')?.textContent.includes('O modelo A é o mais barato') && document.querySelector('.vb-work-ficheiros')?.textContent.includes('comparacao.csv')`);
    await until('the done head', `document.querySelector('.vb-work-status').textContent === 'Concluída'`);
    // The source number in the text links to its address; the source keeps its host beside it.
    await until('the result as the task gives it', `document.querySelector('.vb-work-result h4')`);
    expect(await page<string[]>(`[...document.querySelectorAll('.vb-work-result a')].map((a) => a.textContent + ' ' + a.getAttribute('href'))`)).toEqual([
      '1 https://loja.example/auscultadores',
      'Loja https://loja.example/auscultadores',
    ]);

    // Reopened, the view takes the task up again, each step once.
    const before = await stepTexts('.vb-work-activity');
    expect(before.length).toBeGreaterThan(3);
    await reloadPage(app);
    await waitForComposer(app);
    await click('the conversation in the sidebar', '.vb-conversation-title', 'Compara os preços');
    await until('the task view again', `document.querySelector('.vb-work-result')?.textContent.includes('O modelo A é o mais barato')`);
    await until('the steps read again', `document.querySelectorAll('.vb-work-activity .vb-work-passos li').length >= ${before.length}`);
    expect(await stepTexts('.vb-work-activity')).toEqual(before);
  });
});
