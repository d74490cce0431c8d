import { describe, expect, it } from 'vitest';
import { normaliseWorkSession } from '../client/records';
import { normaliseTask } from '../client/task-records';
import { mergeEvents, noEvents, keptEvents } from './merge-events';
import { deriveTaskView, type TaskViewInput, type TaskViewModel } from './task-view-model';

const t = (minute: number) => `2026-03-02T10:${String(minute).padStart(2, '0')}:00.000Z`;

function input(task: Record<string, unknown>, events: Record<string, unknown>[] = [], more: Partial<TaskViewInput> = {}, session?: Record<string, unknown>): TaskViewInput {
  return {
    taskId: 't1',
    task: normaliseTask({ id: 't1', sessionId: 's1', url: 'https://a.pt', ...task })!,
    session: session ? normaliseWorkSession({ id: 's1', tarefa: 't1', ...session }) : null,
    events: mergeEvents(noEvents, events.map((e, i) => ({ seq: i + 1, em: t(i), ...e })), 't1'),
    liveState: null,
    files: [],
    composerMode: null,
    ...more,
  };
}

describe('the derived view of a task', () => {
  const cases: [string, TaskViewInput, Partial<TaskViewModel>][] = [
    [
      'a queued task with nothing yet',
      input({ status: 'queued' }),
      { active: true, displayState: 'queued', statusLabel: 'Na fila', thinkingLabel: 'Na fila, começa já a seguir', waitingOnUser: false },
    ],
    [
      'a running task thinks about its next step, with its plan position',
      input({ status: 'running' }, [{ tipo: 'plano', itens: [{ content: 'A', status: 'completed' }, { content: 'B', status: 'in_progress' }, { content: 'C' }] }]),
      { statusLabel: 'A trabalhar', thinkingLabel: 'A pensar no próximo passo', planProgress: { position: 2, length: 3 } },
    ],
    [
      'a running tool is shown with its live output instead of a thinking label',
      input({ status: 'running' }, [
        { tipo: 'ferramenta', fase: 'inicio', chamada: 'c1', rotulo: 'A abrir a página' },
        { tipo: 'ferramenta', fase: 'progresso', chamada: 'c1', saida: 'linha 1' },
      ]),
      { runningTool: { label: 'A abrir a página', output: 'linha 1' }, thinkingLabel: '' },
    ],
    [
      'the service still says running but the newest state event of this task says done',
      input({ status: 'running' }, [
        { tipo: 'estado', estado: 'done', nota: 'Diz ao utilizador que acabou. Tudo pronto.' },
        { tipo: 'mensagem', autor: 'agente', final: true, texto: '# Resultado' },
      ]),
      { eventsOverride: true, active: false, displayState: 'done', resultText: '# Resultado', endNote: 'Tudo pronto.', calmNote: 'Tudo pronto.', statusLabel: 'Concluída' },
    ],
    [
      'a state event of another task does not end this one',
      input({ status: 'running' }, [{ tipo: 'estado', estado: 'done', tarefa: 't2' }]),
      { eventsOverride: false, active: true },
    ],
    [
      'a pending approval waits on the user',
      input({ status: 'approval', pending: { id: 'k1', action: 'click', label: 'Comprar' } }),
      { approvalPending: true, waitingOnUser: true, statusLabel: 'À espera de ti', attention: 'aprovacao', phaseKey: 'espera:aprovacao' },
    ],
    [
      'a question: the open question comes from the task',
      input({ status: 'question', question: { id: 'p1', texto: 'Cor?' } }),
      { approvalPending: false, openQuestion: { id: 'p1', texto: 'Cor?' }, attention: 'pergunta' },
    ],
    [
      'a paused task waits with the session question',
      input({ status: 'running', pausa: true }, [], {}, { estado: 'a_espera', pergunta: { id: 'p2', texto: 'Continuo?' } }),
      { displayState: 'a_espera', openQuestion: { id: 'p2', texto: 'Continuo?' }, waitingOnUser: true, attention: 'pergunta' },
    ],
    [
      'a takeover request while the user does not hold the browser',
      input({ status: 'running' }, [{ tipo: 'controlo', estado: 'pedido', motivo: 'Inicia sessão', site: 'a.pt' }]),
      { takeoverRequest: { motivo: 'Inicia sessão', site: 'a.pt' }, takeoverNeeded: true, attention: 'controlo', lines: [] },
    ],
    [
      'the user holds the browser, as the live view says',
      input({ status: 'running', controlo: { id: 'k', motivo: 'Login', site: 'a.pt' } }, [], { liveState: { controlador: 'utilizador' } }),
      { userControls: true, takeoverNeeded: false, statusLabel: 'Estás a controlar o browser' },
    ],
    [
      'an error with files is a partial stop, calmly noted',
      input({ status: 'error', error: 'Parei: nenhum ficheiro foi criado. O site caiu' }, [{ tipo: 'ficheiro', id: 'f1', nome: 'a.csv', mime: 'text/csv' }, { tipo: 'ficheiro', id: 'f2', nome: 'b.png', mime: 'image/png' }]),
      { partial: true, statusLabel: 'Parou antes do fim', fileCounts: { images: 1, others: 1 }, calmNote: '1 imagem e 1 ficheiro criados. O site caiu' },
    ],
    [
      'a stop at a limit gets its label',
      input({ status: 'error', resumo: 'limite', error: 'Limite de passos.' }),
      { statusLabel: 'Parou num limite', calmNote: 'Limite de passos.', summaryCode: 'limite' },
    ],
    [
      'a finished task can continue, and suggests a document',
      input({ status: 'done', result: 'Feito', sugestao: 'docx' }),
      { canContinue: true, suggestion: 'docx', phaseKey: 'concluida', attention: null },
    ],
    [
      'a task that is no longer the session current one cannot continue and draws no attention',
      input({ status: 'done', result: 'Feito' }, [], {}, { tarefa: 't2', estado: 'running' }),
      { current: false, canContinue: false, phaseKey: '' },
    ],
    [
      'a resume after an interruption is noted',
      input({ status: 'running' }, [{ tipo: 'estado', estado: 'interrupted' }, { tipo: 'estado', estado: 'running' }]),
      { resumed: true },
    ],
    [
      'the composer mode wins over the task mode',
      input({ status: 'running', approvalMode: 'manual' }, [], { composerMode: 'automatico' }),
      { approvalMode: 'automatico' },
    ],
    [
      'the reply being written, continued from an offset and then discarded',
      input({ status: 'running' }, [
        { tipo: 'resposta', id: 'r1', texto: 'Olá mun', desde: 0 },
        { tipo: 'resposta', id: 'r1', texto: 'mundo', desde: 4 },
        { tipo: 'resposta', id: 'r2', texto: 'ignorada', desde: 3 },
      ]),
      { reply: 'Olá mundo', thinkingLabel: 'A escrever a resposta' },
    ],
  ];
  it.each(cases)('%s', (_name, given, expected) => {
    expect(deriveTaskView(given)).toMatchObject(expected);
  });

  it('leaves the request, open questions and answered duplicates out of the step lines', () => {
    const view = deriveTaskView(
      input({ status: 'question', question: { id: 'p2', texto: 'E agora?' } }, [
        { tipo: 'mensagem', autor: 'utilizador', texto: 'O pedido' },
        { tipo: 'passo', texto: 'Abri a página' },
        { tipo: 'pergunta', id: 'p1', texto: 'Cor?' },
        { tipo: 'pergunta', id: 'p1', texto: 'Cor?', resposta: 'Azul' },
        { tipo: 'pergunta', id: 'p2', texto: 'E agora?' },
        { tipo: 'passo', texto: 'sub', subagente: 'a1' },
        { tipo: 'ferramenta', fase: 'fim', rotulo: 'Ler a página', erro: true, dados: { tipo: 'pagina', url: 'https://a.pt/p', titulo: 'P' } },
      ]),
    );
    expect(view.lines.map(({ linha }) => [linha.texto, linha.icon])).toEqual([
      ['Abri a página', 'passo'],
      ['Respondeste: Azul', 'tu'],
      ['Ler a página', 'erro'],
    ]);
    expect(view.span).toEqual({ start: Date.parse(t(0)), end: Date.parse(t(6)) });
  });

  it('falls back to the task steps when no event makes a line', () => {
    expect(deriveTaskView(input({ status: 'running', steps: ['Um', 'Dois'] })).lines.map((l) => l.linha.texto)).toEqual(['Um', 'Dois']);
  });
});

describe('mergeEvents', () => {
  it('keeps each seq once, skips other tasks while advancing lastSeq, and caps the list', () => {
    let state = mergeEvents(noEvents, [{ seq: 1, tipo: 'mensagem', autor: 'utilizador', texto: 'Pedido', em: t(1) }, { seq: 2, tipo: 'passo', em: t(2) }], 't1');
    state = mergeEvents(state, [{ seq: 2, tipo: 'passo', em: t(2) }, { seq: 9, tipo: 'passo', tarefa: 't2', em: t(3) }], 't1');
    expect([state.events.map((e) => e.seq), state.lastSeq]).toEqual([[1, 2], 9]);
    expect(mergeEvents(state, [{ seq: 2, tipo: 'passo' }], 't1')).toBe(state);

    const many = Array.from({ length: keptEvents + 50 }, (_, i) => ({ seq: 10 + i, tipo: 'ficheiro', id: `f${i}`, em: t(5) }));
    state = mergeEvents(state, many, 't1');
    expect(state.events).toHaveLength(keptEvents);
    expect(state.events[0].seq).toBe(60);
    // What was cut is still known: when the task began and which message was its request.
    expect([state.startedAt, state.requestSeq, state.filesVersion]).toEqual([t(1), 1, 1]);
  });

  it('takes the latest plan and keeps the last 4,000 characters of a call output', () => {
    let state = mergeEvents(noEvents, [{ seq: 1, tipo: 'plano', itens: [{ content: 'A' }] }, { seq: 2, tipo: 'plano', itens: [] }], 't1');
    expect(state.plan).toEqual([]);
    state = mergeEvents(state, [{ seq: 3, tipo: 'ferramenta', fase: 'progresso', chamada: 'c', saida: 'x'.repeat(3_000) }], 't1');
    state = mergeEvents(state, [{ seq: 4, tipo: 'ferramenta', fase: 'progresso', chamada: 'c', saida: 'y'.repeat(3_000) }], 't1');
    expect(state.liveOutput.c).toBe('x'.repeat(1_000) + 'y'.repeat(3_000));
  });
});
