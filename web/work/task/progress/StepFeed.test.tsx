import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { FeedLine, StepLineData } from './step-line';
import { StepFeed, stepsPerDraw } from './StepFeed';

const line = (seq: number, linha: StepLineData): FeedLine => ({ seq, linha });

describe('StepFeed', () => {
  it('links only web addresses in search and page blocks', () => {
    render(
      <StepFeed
        linhas={[
          line(1, {
            icon: 'ok',
            texto: 'Pesquisei: «fones» · 2 resultados',
            dados: { tipo: 'pesquisa', consulta: 'fones', resultados: [{ titulo: 'Loja', url: 'https://www.loja.example/f' }, { titulo: 'Truque', url: 'javascript:alert(1)' }] },
          }),
          line(2, { icon: 'ok', texto: 'Li a página', dados: { tipo: 'pagina', url: 'data:text/html,<b>x</b>', titulo: 'Dados' } }),
        ]}
      />,
    );
    const links = [...document.querySelectorAll('a')].map((a) => [a.textContent, a.getAttribute('href'), a.rel, a.target]);
    expect(links).toEqual([['Loja', 'https://www.loja.example/f', 'noopener noreferrer nofollow', '_blank']]);
    expect(screen.getByText('Truque').tagName).toBe('SPAN');
    expect(screen.getByText('Dados').tagName).toBe('SPAN');
    expect(screen.getByRole('list', { name: 'Resultados de «fones»' })).toBeTruthy();
  });

  it('shows a command as its block alone, and offers a retry only after a failed tool', () => {
    const retry = vi.fn();
    render(
      <StepFeed
        linhas={[
          line(1, { icon: 'erro', texto: 'Correr testes', ferramenta: 'terminal', dados: { tipo: 'comando', comando: 'npm test', codigo: 1, duracaoMs: 2_340, saida: '' } }),
          line(2, { icon: 'erro', texto: 'Ninguém assumiu o browser a tempo' }),
          line(3, { icon: 'ok', texto: 'Li a página', ferramenta: 'ler_pagina' }),
        ]}
        onTentarDeNovo={retry}
      />,
    );
    expect(screen.queryByText('Correr testes')).toBeNull();
    expect(document.querySelector('.vb-passo-comando summary')?.textContent).toBe('$ npm testcódigo 12,3 s');
    expect(screen.getByLabelText('Comando e saída').textContent).toBe('npm test\n\n(sem saída)');
    const buttons = screen.getAllByRole('button', { name: 'Tentar de novo' });
    expect(buttons).toHaveLength(1);
    fireEvent.click(buttons[0]);
    expect(retry).toHaveBeenCalledWith(expect.objectContaining({ seq: 1 }));
  });

  it('folds long lines and notes open, and keeps the last 14 lines of live output', () => {
    const output = Array.from({ length: 20 }, (_, i) => `saída ${i + 1}`).join('\n');
    render(
      <StepFeed
        linhas={[line(1, { icon: 'ok', texto: 'curta' }), line(2, { icon: 'revisor', texto: 'Aprovada', nota: 'Rotina' })]}
        aTrabalhar="A correr"
        saidaAoVivo={output}
        rotulo="Passos"
      />,
    );
    expect(document.querySelectorAll('li details').length).toBe(2);
    expect(screen.getByText('Rotina')).toBeTruthy();
    expect(screen.getByLabelText('Saída em direto').textContent?.split('\n')).toEqual(output.split('\n').slice(6));
    expect(document.querySelector('[data-agora]')?.textContent).toContain('A correr…');
  });
});

describe('StepFeed of a long task', () => {
  it('draws the latest steps only, and earlier ones on request', () => {
    const many = Array.from({ length: stepsPerDraw + 20 }, (_, i) => line(i + 1, { icon: 'ok', texto: `Passo ${i + 1}` }));
    render(<StepFeed linhas={many} />);
    const drawn = () => [...document.querySelectorAll('.vb-passo-texto')].map((e) => e.textContent);
    expect(drawn()).toHaveLength(stepsPerDraw);
    expect(drawn().at(-1)).toBe(`Passo ${stepsPerDraw + 20}`);
    expect(drawn()[0]).toBe('Passo 21');
    fireEvent.click(screen.getByRole('button', { name: 'Mostrar passos anteriores (20)' }));
    expect(drawn()).toHaveLength(stepsPerDraw + 20);
    expect(screen.queryByRole('button', { name: /Mostrar passos anteriores/ })).toBeNull();
  });
});
