// A cloud task's decision cards in the real application against the stand-in service, while the
// test plays the agent: a form field to fill, shown on its screenshot with the target's box and
// allowed for the whole site; a risky connector call refused; a question answered with one of its
// options; a plan edited before it starts; a proposed schedule confirmed. Once the task ends, its
// audit log lists what happened and its result is exported to a file.
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { control, createTestUser, fillField, serviceUrl, signIn, startApp, type AppSession } from './harness';
import { documentsFolder, saveThroughDialog, savedText } from './downloads';
import { threadPage } from './thread';
import { pageChecks } from './page-checks';

interface TaskRecord {
  id: string;
  sessionId: string;
}

// A 1×1 JPEG, enough to stand for the browser's screenshot.
const screenshot =
  '/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAAMCAgICAgMCAgIDAwMDBAYEBAQEBAgGBgUGCQgKCgkICQkKDA8MCgsOCwkJDRENDg8QEBEQCgwSExIQEw8QEBD/yQALCAABAAEBAREA/8wABgAQEAX/2gAIAQEAAD8A0s8g/9k=';

describe('the decision cards of a cloud task', () => {
  let app: AppSession;
  let token: string;
  let documents = '';
  let task: TaskRecord;
  const email = `cartoes-${Date.now()}@vebochat.test`;
  const { until, page } = threadPage(() => app);
  const { switchToWork } = pageChecks(() => app);

  // Clicks the first enabled element under `selector` whose text includes `text`.
  const click = (selector: string, text: string) =>
    until(
      `(() => { const hit = [...document.querySelectorAll(${JSON.stringify(selector)})].find((e) => !e.disabled && e.textContent.includes(${JSON.stringify(text)})); hit?.click(); return !!hit; })()`,
      `no enabled ${selector} reading "${text}"`,
    );
  const play = (move: Record<string, unknown>) => control(`/__test/work/tasks/${task.id}/script`, move);
  const api = async <T,>(path: string): Promise<T> =>
    (await (await fetch(`${serviceUrl}${path}`, { headers: { authorization: `Bearer ${token}` } })).json()) as T;
  const events = async (tipo: string) =>
    (await api<{ eventos: { tipo: string; [key: string]: unknown }[] }>(`/api/work/sessions/${task.sessionId}`)).eventos.filter((e) => e.tipo === tipo);
  const cardText = (selector: string) => page<string>(`document.querySelector(${JSON.stringify(selector)})?.textContent ?? ''`);

  beforeAll(async () => {
    token = await createTestUser(email, 'Teste Cartões');
    app = await startApp({ prepare: (_data, home) => (documents = documentsFolder(home)) });
    await signIn(app, token);
    await switchToWork();
    await fillField(app.browser, '.vb-composer-input', 'Compra os auscultadores em https://www.loja.example/auscultadores');
    await app.browser.keys('Enter');
    await until(`document.querySelector('.vb-msg-assistant .vb-work-task')`, 'the task view did not show');
    [task] = ((await control('/__test/work/tasks', { email })) as { tasks: TaskRecord[] }).tasks;
  });
  afterAll(async () => {
    await app?.close();
  });

  it('shows a pending action on its screenshot with its details, and allows it for the whole site', async () => {
    // The agent reads the page before it proposes anything.
    await control(`/__test/work/sessions/${task.sessionId}/audit`, {
      entradas: [{ kind: 'observe', at: '2026-03-02T10:00:00Z', url: 'https://www.loja.example/auscultadores' }],
    });
    await play({
      task: {
        status: 'approval',
        screenshot,
        pending: {
          id: 'k1',
          action: 'fill',
          label: 'Nome no cartão',
          value: 'Ana Silva',
          site: 'https://www.loja.example',
          currentOrigin: 'https://www.loja.example',
          classe: 'escrita',
          highlight: [0.1, 0.2, 0.3, 0.1],
          reason: 'O formulário pede o nome.',
          expiresAt: Date.now() + 120_000,
        },
      },
      events: [{ tipo: 'estado', estado: 'approval', motivo: 'aprovacao' }],
    });
    const card = '.vb-work-confirm';
    await until(`document.querySelector('${card} .vb-work-captura-alvo')`, 'the approval card did not show its screenshot');
    expect(await cardText(`${card} .vb-work-confirm-title`)).toBe('Posso preencher «Nome no cartão»?');
    expect(await cardText(`${card} .vb-work-confirm-prazo`)).toMatch(/^loja\.example · Expira em [12]:\d\d; sem resposta, a tarefa pára sem agir\.$/);
    // Drawn from the checked copy of its bytes.
    await until(`document.querySelector('${card} .vb-work-captura img')?.src.startsWith('blob:')`, 'the screenshot was not drawn from its checked copy');
    expect(await page(`(({ left, top, width, height }) => [left, top, width, height])(document.querySelector('${card} .vb-work-captura-alvo').style)`)).toEqual([
      '10%',
      '20%',
      '30%',
      '10%',
    ]);

    await click(`${card} summary`, 'Detalhes');
    await until(`document.querySelector('${card} details').open`, 'the details did not open');
    const details = await cardText(`${card} details`);
    expect(details).toContain('Texto visível: Nome no cartão');
    expect(details).toContain('Página atual: https://www.loja.example');
    expect(details).toContain('Ana Silva');
    expect(details).toContain('Justificação do modelo (não verificada): O formulário pede o nome.');

    await click(`${card} button`, 'Ampliar a captura');
    await until(`document.querySelector('[role="dialog"][aria-label="Captura ampliada"] img[alt="Captura do browser ampliada"]')`, 'the enlarged screenshot did not open');
    await app.browser.keys('Escape');
    await until(`!document.querySelector('[aria-label="Captura ampliada"]')`, 'Escape did not close the enlarged screenshot');

    await click(`${card} button`, 'Permitir sempre em loja.example');
    await until(`!document.querySelector('${card}')`, 'the card stayed after the decision');
    expect(await events('aprovacao')).toMatchObject([{ decisao: 'aprovada', ticket: 'k1', sempre: true }]);
  });

  it('puts a risky connector call in the reinforced form, and refusing it reaches the service', async () => {
    await play({
      task: {
        status: 'approval',
        pending: {
          id: 'k2',
          action: 'ferramenta',
          ferramenta: 'apagar_evento',
          site: 'mcp:agenda',
          classe: 'destrutivo',
          risk: 'high',
          riskReasons: ['Apaga um evento da agenda.'],
          escalada: 'Apagar não se desfaz.',
          conector: { servidor: 'Agenda', curado: true, ferramenta: 'apagar_evento', argumentos: '{"id":"ev-7","convidados":["a@b.pt","c@d.pt"]}', mascarados: 0 },
        },
      },
    });
    const card = '.vb-work-confirm.is-high';
    await until(`document.querySelector('${card}')`, 'the reinforced card did not show');
    expect(await cardText(`${card} .vb-work-confirm-title`)).toBe('Queres mesmo usar Agenda · apagar_evento?');
    expect(await cardText(`${card} .vb-work-confirm-escalada`)).toBe('O revisor automático pediu a tua decisão: Apagar não se desfaz.');
    expect(await page(`document.querySelector('${card} details').open`)).toBe(true);
    expect(await cardText(`${card} .vb-work-mcp`)).toContain('Pode apagar ou cancelar');
    expect(await cardText(`${card} [aria-label="Argumentos da chamada"]`)).toBe('id"ev-7"convidados["a@b.pt", "c@d.pt"]');
    expect(await page(`document.querySelector('${card} .is-primary').className + ' ' + document.querySelector('${card} .is-primary').textContent`)).toBe(
      'is-primary is-danger Sim, usar Agenda · apagar_evento',
    );

    await click(`${card} button`, 'Recusar');
    await until(`!document.querySelector('.vb-work-confirm')`, 'the card stayed after the refusal');
    expect((await events('aprovacao')).at(-1)).toMatchObject({ decisao: 'recusada', ticket: 'k2' });
  });

  it('answers a question with one of its options, and sends an edited plan', async () => {
    await play({ task: { status: 'question', question: { id: 'p1', texto: 'Que tamanho?', opcoes: ['M', 'L'] } }, events: [{ tipo: 'pergunta', id: 'p1', texto: 'Que tamanho?' }] });
    await click('.vb-work-pergunta [aria-label="Respostas sugeridas"] button', 'L');
    await until(`!document.querySelector('.vb-work-pergunta')`, 'the question stayed after its answer');
    expect((await events('pergunta')).find((e) => e.resposta)).toMatchObject({ id: 'p1', resposta: 'L' });

    await play({
      task: { status: 'question', question: { id: 'p2', texto: 'Sigo este plano?', origem: 'plano' } },
      events: [{ tipo: 'plano', itens: [{ content: 'Abrir a loja' }, { content: 'Escolher o tamanho L' }, { content: 'Pagar' }] }],
    });
    await until(`document.querySelectorAll('.vb-work-plano-aprovar li').length === 3`, 'the plan to approve did not show');
    await click('.vb-work-plano-aprovar button', 'Editar o plano');
    await click('.vb-work-plano-aprovar button[aria-label="Tirar o passo 3"]', '');
    await click('.vb-work-plano-aprovar button', 'Enviar alterações');
    await until(`!document.querySelector('.vb-work-plano-aprovar')`, 'the plan card stayed after its answer');
    expect((await events('pergunta')).find((e) => e.id === 'p2' && e.resposta)?.resposta).toBe('Plano revisto:\n- Abrir a loja\n- Escolher o tamanho L');
  });

  it('confirms a schedule the agent proposes', async () => {
    const { agendamento } = (await control('/__test/work/schedules', {
      email,
      schedule: {
        titulo: 'Preço dos auscultadores',
        objetivo: 'Vê o preço dos auscultadores.',
        cron: '0 9 * * *',
        fusoHorario: 'Europe/Lisbon',
        modoAprovacao: 'manual',
        marca: 'lirvo',
        sites: ['https://www.loja.example'],
        conectores: null,
        avisos: { fim: true, precisaDeMim: true },
        politicaSessao: 'nova',
      },
    })) as { agendamento: { id: string; titulo: string; descricao: string } };
    await play({ task: { status: 'running', question: null }, events: [{ tipo: 'agendamento', id: agendamento.id, titulo: agendamento.titulo, descricao: agendamento.descricao, fusoHorario: 'Europe/Lisbon' }] });
    await until(`document.querySelector('[aria-label="Tarefa agendada proposta"]')`, 'the proposal did not show');
    expect(await cardText('[aria-label="Tarefa agendada proposta"] p')).toBe(
      `O agente propôs repetir esta tarefa: Preço dos auscultadores — ${agendamento.descricao.toLowerCase()}.`,
    );
    await click('[aria-label="Tarefa agendada proposta"] button', 'Confirmar agendamento');
    await until(
      `document.querySelector('[aria-label="Tarefa agendada proposta"] [role="status"]')?.textContent === 'Agendada. Encontras e editas em Tarefas › Agendadas.'`,
      'the confirmation did not show',
    );
    const { agendamentos } = await api<{ agendamentos: { id: string; estado: string }[] }>('/api/work/schedules');
    expect(agendamentos.find((s) => s.id === agendamento.id)?.estado).toBe('ativo');
  });

  it('lists the audit log once the task ends, and exports the result to a file', async () => {
    await play({
      task: { status: 'done', result: '## Compra feita\n\nTamanho L, entregue na quinta-feira.' },
      events: [
        { tipo: 'mensagem', autor: 'agente', final: true, texto: 'Compra feita.' },
        { tipo: 'estado', estado: 'done' },
      ],
    });
    await until(`document.querySelector('.vb-work-status')?.textContent === 'Concluída'`, 'the task did not end');
    await click('.vb-work-activity summary', '');
    await click('.vb-work-extras button', 'Ver o registo');
    await until(`document.querySelectorAll('[aria-label="Registo da tarefa"] li').length === 3`, 'the audit log did not list its entries');
    const entries = await page<string[]>(`[...document.querySelectorAll('[aria-label="Registo da tarefa"] li')].map((li) => [...li.children].map((c) => c.textContent).join(' | '))`);
    expect(entries[0]).toMatch(/^Leitura da página \| \d\d:\d\d:\d\d \| https:\/\/www\.loja\.example\/auscultadores$/);
    expect(entries[1]).toMatch(/^Decisão \| \d\d:\d\d:\d\d \| aprovada · tu · preenchimento · Nome no cartão · sempre em https:\/\/www\.loja\.example$/);
    expect(entries[2]).toMatch(/^Decisão \| \d\d:\d\d:\d\d \| recusada · tu · ferramenta$/);

    await until(`document.querySelector('[role="group"][aria-label="Resultado"]')`, 'the result actions did not show');
    await click('[aria-label="Resultado"] button', 'Exportar');
    const file = join(documents, 'resultado.md');
    expect(await saveThroughDialog(app, file, () => click('[aria-label="Exportar"] [role="menuitem"]', 'Markdown (.md)'))).toBe('Exportar resultado');
    expect(await savedText(file)).toBe('## Compra feita\n\nTamanho L, entregue na quinta-feira.');
  });
});
