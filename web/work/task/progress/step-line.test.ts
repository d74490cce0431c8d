import { describe, expect, it } from 'vitest';
import { normaliseWorkEvent, type WorkEvent } from '../../client/task-records';
import { commandLabel, commandPreview, commandState, secondsText } from './step-data';
import { stepLineOf, type StepLineData } from './step-line';

const event = (fields: Record<string, unknown>): WorkEvent => normaliseWorkEvent({ seq: 1, em: '', ...fields })!;

describe('stepLineOf', () => {
  const cases: [string, Record<string, unknown>, StepLineData | null][] = [
    ['a step', { tipo: 'passo', texto: 'Abri a loja' }, { icon: 'passo', texto: 'Abri a loja' }],
    ['a plain state', { tipo: 'estado', estado: 'running' }, null],
    ['a resume flag', { tipo: 'estado', estado: 'running', retomado: true }, { icon: 'passo', texto: 'Retomada depois de uma atualização do servidor' }],
    ['a resume reason in any case', { tipo: 'estado', motivo: 'Reinício' }, { icon: 'passo', texto: 'Retomada depois de uma atualização do servidor' }],
    ['a reason that only contains a resume word', { tipo: 'estado', motivo: 'retomada parcial' }, null],
    ['a tool starting', { tipo: 'ferramenta', fase: 'inicio', rotulo: 'Ler a página' }, null],
    [
      'a tool done with its result',
      { tipo: 'ferramenta', fase: 'fim', nome: 'ler_pagina', rotulo: 'Li a página', resultado: '3 preços', dados: { tipo: 'pagina', url: 'https://a.pt' } },
      { icon: 'ok', texto: 'Li a página: 3 preços', dados: { tipo: 'pagina', url: 'https://a.pt' }, ferramenta: 'ler_pagina' },
    ],
    [
      'a search with its query and count',
      { tipo: 'ferramenta', fase: 'fim', nome: 'pesquisar_web', rotulo: 'Pesquisei', resultado: 'x', dados: { tipo: 'pesquisa', consulta: 'fones', resultados: [{}, {}] } },
      { icon: 'ok', texto: 'Pesquisei: «fones» · 2 resultados', dados: { tipo: 'pesquisa', consulta: 'fones', resultados: [{}, {}] }, ferramenta: 'pesquisar_web' },
    ],
    ['a failed tool', { tipo: 'ferramenta', fase: 'fim', nome: 'terminal', rotulo: 'Correr', erro: true }, { icon: 'erro', texto: 'Correr', ferramenta: 'terminal' }],
    ['an approval pending', { tipo: 'aprovacao', fase: 'pedida', resumo: 'Clicar' }, null],
    ['escalated to the user', { tipo: 'aprovacao', fase: 'decidida', decisao: 'escalada', razao: 'Pagamento' }, { icon: 'revisor', texto: 'O revisor automático pediu a tua decisão', nota: 'Pagamento' }],
    ['approved by the user', { tipo: 'aprovacao', fase: 'decidida', decisao: 'aprovada', por: 'humano', resumo: 'Clicar em Comprar', razao: 'x' }, { icon: 'ok', texto: 'Clicar em Comprar — aprovada por ti' }],
    ['approved by the reviewer', { tipo: 'aprovacao', fase: 'decidida', decisao: 'aprovada', por: 'revisor', resumo: 'Ler', razao: 'Rotina' }, { icon: 'revisor', texto: 'Ler — aprovada pelo revisor automático', nota: 'Rotina' }],
    ['allowed for the site', { tipo: 'aprovacao', fase: 'decidida', decisao: 'aprovada', por: 'site', resumo: 'Preencher' }, { icon: 'revisor', texto: 'Preencher — permitida sempre neste site' }],
    ['expired', { tipo: 'aprovacao', fase: 'decidida', decisao: 'expirada', resumo: 'Enviar' }, { icon: 'erro', texto: 'Enviar — a aprovação expirou' }],
    ['refused by the reviewer', { tipo: 'aprovacao', fase: 'decidida', decisao: 'recusada', por: 'revisor', resumo: 'Apagar' }, { icon: 'erro', texto: 'Apagar — recusada pelo revisor automático' }],
    ['refused by the user', { tipo: 'aprovacao', fase: 'decidida', decisao: 'recusada', por: 'humano', resumo: 'Apagar' }, { icon: 'erro', texto: 'Apagar — recusada' }],
    ['a question', { tipo: 'pergunta', id: 'p', texto: 'Cor?' }, { icon: 'pergunta', texto: 'Cor?' }],
    ['an answered question', { tipo: 'pergunta', id: 'p', texto: 'Cor?', resposta: 'Azul' }, { icon: 'tu', texto: 'Respondeste: Azul' }],
    ['the user’s message', { tipo: 'mensagem', autor: 'utilizador', texto: 'Mais barato' }, { icon: 'tu', texto: 'Mais barato' }],
    ['the agent’s message', { tipo: 'mensagem', autor: 'agente', texto: 'Feito' }, null],
    ['control asked', { tipo: 'controlo', estado: 'pedido', site: 'a.pt', motivo: 'Inicia sessão' }, { icon: 'controlo', texto: 'O agente pediu-te o browser em a.pt', nota: 'Inicia sessão' }],
    ['control taken', { tipo: 'controlo', estado: 'ativo' }, { icon: 'tu', texto: 'Assumiste o controlo do browser' }],
    ['control never taken', { tipo: 'controlo', estado: 'expirado' }, { icon: 'erro', texto: 'Ninguém assumiu o browser a tempo; o agente seguiu sem esse passo' }],
    ['control back at the time limit', { tipo: 'controlo', estado: 'devolvido', porque: 'tempo' }, { icon: 'ok', texto: 'O controlo voltou ao agente (tempo máximo)' }],
    ['control back with nobody watching', { tipo: 'controlo', estado: 'devolvido', porque: 'sem-espectadores' }, { icon: 'ok', texto: 'O controlo voltou ao agente (ninguém estava a ver)' }],
    ['control handed back after seconds', { tipo: 'controlo', estado: 'devolvido', duracaoMs: 400 }, { icon: 'ok', texto: 'Devolveste o browser ao agente ao fim de 1 s' }],
    ['control handed back after minutes', { tipo: 'controlo', estado: 'devolvido', duracaoMs: 150_000 }, { icon: 'ok', texto: 'Devolveste o browser ao agente ao fim de 3 min' }],
    ['a file event', { tipo: 'ficheiro', id: 'f', nome: 'a.csv' }, null],
  ];
  it.each(cases)('%s', (_case, fields, expected) => {
    expect(stepLineOf(event(fields))).toEqual(expected);
  });
});

describe('command blocks', () => {
  it('previews ten lines with a count of the rest, then at most 1,500 characters', () => {
    const twelve = Array.from({ length: 12 }, (_, i) => `linha ${i + 1}`).join('\n');
    expect(commandPreview(twelve).split('\n')).toEqual([...twelve.split('\n').slice(0, 10), '… (+2 linhas)']);
    expect(commandPreview('echo ok')).toBe('echo ok');
    const long = 'x'.repeat(2_000);
    expect(commandPreview(long)).toBe(`${'x'.repeat(1_500)}…`);
  });

  it.each([
    ['python3 <<EOF\nprint(1)\nEOF', 'python', 'python'],
    ['python3 script.py', 'python', '$ python3 script.py'],
    ['ls -la\npwd', undefined, '$ ls -la'],
  ])('labels %j', (command, language, expected) => {
    expect(commandLabel(command, language)).toBe(expected);
  });

  it.each([
    [{ tempoEsgotado: true, codigo: 1 }, 'tempo esgotado'],
    [{}, ''],
    [{ codigo: 0 }, 'ok'],
    [{ codigo: 2 }, 'código 2'],
  ])('state of %j', (data, expected) => {
    expect(commandState(data)).toBe(expected);
  });

  it('gives durations in seconds with a decimal comma', () => {
    expect([secondsText(1_234), secondsText(60)]).toEqual(['1,2 s', '0,1 s']);
  });
});
