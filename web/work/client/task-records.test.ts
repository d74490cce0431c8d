import { describe, expect, it } from 'vitest';
import { normalisePendingAction, normaliseSessionReply, normaliseTask, normaliseWorkEvent } from './task-records';

describe('normaliseWorkEvent', () => {
  it.each([
    ['a tool step with nothing else gets an empty call and time', { seq: 5, tipo: 'ferramenta' }, { seq: 5, tipo: 'ferramenta', em: '', chamada: '' }],
    ['a plan without items gets an empty plan', { seq: 5, tipo: 'plano' }, { seq: 5, tipo: 'plano', em: '', itens: [] }],
    ['a sequence number polled as text', { seq: '7', tipo: 'passo', em: 'x' }, { seq: 7, tipo: 'passo', em: 'x', texto: '' }],
    ['a numeric kind and identifiers become texts', { seq: 1, tipo: 3, tarefa: 9, chamada: 4 }, { seq: 1, tipo: '3', em: '', tarefa: '9', chamada: '4' }],
    [
      'values of the wrong type are dropped, unknown keys kept',
      { seq: 2, tipo: 'ficheiro', em: 1, nome: 5, tamanho: '12', paginas: 'x', erro: 'sim', opcoes: ['a', ' ', 3], dados: [1], extra: { a: 1 } },
      { seq: 2, tipo: 'ficheiro', em: '1', tamanho: 12, opcoes: ['a'], extra: { a: 1 } },
    ],
    [
      'plan items: bad entries dropped, unknown status pending',
      { seq: 3, tipo: 'plano', itens: [{ content: 'A', status: 'completed' }, { content: 'B', status: 'feito' }, { content: '' }, 'x'] },
      { seq: 3, tipo: 'plano', em: '', itens: [{ content: 'A', status: 'completed' }, { content: 'B', status: 'pending' }] },
    ],
  ])('%s', (_name, input, output) => {
    expect(normaliseWorkEvent(input)).toEqual(output);
  });

  it.each([
    ['not an object', 'x'],
    ['a fractional sequence', { seq: 3.5, tipo: 'passo' }],
    ['no sequence', { tipo: 'passo' }],
    ['an empty kind', { seq: 1, tipo: '' }],
  ])('refuses %s', (_name, input) => {
    expect(normaliseWorkEvent(input)).toBeNull();
  });
});

describe('normaliseTask', () => {
  it('reads a bare task with its defaults and a numeric id', () => {
    expect(normaliseTask({ id: 12 })).toEqual({
      id: '12',
      status: 'queued',
      goal: '',
      result: '',
      error: '',
      steps: [],
      tokens: 0,
      screenshot: null,
      pending: null,
      question: null,
      controlo: null,
      sessoesGuardadas: [],
      sites: [],
      conectores: [],
      conectoresPedidos: null,
      agendamento: null,
      anexos: [],
      approvalMode: 'manual',
      pausa: false,
      retomada: false,
      processor: null,
      sessionId: null,
    });
    expect(normaliseTask({ goal: 'sem id' })).toBeNull();
  });

  it('keeps what is valid of a full task and drops the rest', () => {
    const task = normaliseTask({
      id: 't1',
      status: 'approval',
      steps: ['a', 2],
      conectores: [{ id: 'gh' }, { nome: 'sem id' }, { id: 'dr', nome: 'Drive' }],
      anexos: [{ id: 'f1' }],
      approvalMode: 'automatico',
      estadoTarefa: 'question',
      url: 4,
      nota: null,
      controlo: { id: 'k', site: 'a.pt' },
      processor: { base: 'x' },
      sessionId: 's1',
      extra: true,
    });
    expect(task).toMatchObject({
      steps: ['a'],
      conectores: [{ id: 'gh', nome: 'gh' }, { id: 'dr', nome: 'Drive' }],
      anexos: [{ id: 'f1', nome: 'Anexo', mime: 'application/octet-stream', bytes: 0 }],
      approvalMode: 'automatico',
      estadoTarefa: 'question',
      url: '4',
      controlo: { id: 'k', motivo: '', site: 'a.pt', desde: '' },
      processor: null,
      sessionId: 's1',
      extra: true,
    });
    expect(task).not.toHaveProperty('nota');
  });
});

describe('normalisePendingAction', () => {
  it('settles the fields and carries the rest', () => {
    expect(
      normalisePendingAction({
        id: 7,
        action: 'click',
        label: { x: 1 },
        text: 3,
        name: null,
        expiresAt: 0,
        pausada: 'true',
        highlight: ['0.1', 0.2, 0.3, 0.4],
        riskReasons: ['pago', 1],
        risk: 'medium',
        submit: true,
        crossOrigin: 'yes',
        form: { method: 'post', fields: [{ label: 'Nome', value: 'Ana' }, 'x'] },
        outra: 1,
      }),
    ).toEqual({
      id: '7',
      action: 'click',
      label: '',
      site: '',
      value: '',
      detail: '',
      text: '3',
      expiresAt: '1970-01-01T00:00:00.000Z',
      pausada: false,
      highlight: [0.1, 0.2, 0.3, 0.4],
      riskReasons: ['pago'],
      submit: true,
      form: { method: 'post', fields: [{ label: 'Nome', value: 'Ana' }] },
      outra: 1,
    });
    expect(normalisePendingAction({ id: 'k', highlight: [1, 2, 3] })?.highlight).toBeNull();
    expect(normalisePendingAction({ action: 'click' })).toBeNull();
  });
});

describe('normaliseSessionReply', () => {
  it('is null without a session and keeps only valid events', () => {
    expect(normaliseSessionReply({ eventos: [] })).toBeNull();
    expect(normaliseSessionReply({ sessao: { id: 's1' }, eventos: [{ seq: 1, tipo: 'passo', texto: 'A' }, { seq: 1.5 }] })?.eventos).toEqual([
      { seq: 1, tipo: 'passo', em: '', texto: 'A' },
    ]);
  });
});
