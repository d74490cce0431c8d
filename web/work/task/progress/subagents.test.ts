import { describe, expect, it } from 'vitest';
import { normaliseWorkEvents } from '../../client/task-records';
import { subagentsOf } from './subagents';

describe('subagentsOf', () => {
  it('gathers each subagent once, in order of appearance, with its state, result and log', () => {
    const events = normaliseWorkEvents(
      [
        { tipo: 'passo', texto: 'Antes do início', subagente: 'b' },
        { tipo: 'subagente', fase: 'inicio', id: 'a', objetivo: 'Ler a loja A' },
        { tipo: 'subagente', fase: 'inicio', id: 'a', objetivo: 'Repetido' },
        { tipo: 'ferramenta', fase: 'inicio', rotulo: 'Ler', subagente: 'a' },
        { tipo: 'ferramenta', fase: 'fim', rotulo: 'Ler', resultado: '3 preços', subagente: 'a' },
        { tipo: 'ferramenta', fase: 'fim', rotulo: 'Abrir', erro: true, subagente: 'a' },
        { tipo: 'passo', texto: 'Do agente principal' },
        { tipo: 'subagente', fase: 'fim', id: 'a', resultado: 'A custa 59 €', passos: 2 },
        { tipo: 'subagente', fase: 'fim', id: 'c', objetivo: 'Ler a loja C', estado: 'falhou' },
      ].map((event, index) => ({ seq: index + 1, em: '', ...event })),
    );
    expect(subagentsOf(events)).toEqual([
      { id: 'b', objetivo: '', estado: 'a_correr', registo: [{ seq: 1, texto: 'Antes do início' }] },
      {
        id: 'a',
        objetivo: 'Ler a loja A',
        estado: 'concluido',
        resultado: 'A custa 59 €',
        passos: 2,
        registo: [
          { seq: 5, texto: 'Ler: 3 preços' },
          { seq: 6, texto: 'Abrir', erro: true },
        ],
      },
      { id: 'c', objetivo: 'Ler a loja C', estado: 'falhou', registo: [] },
    ]);
  });
});
