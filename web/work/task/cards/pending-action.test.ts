import { describe, expect, it } from 'vitest';
import { normalisePendingAction } from '../../client/task-records';
import { deadlineText, mismatchWarning, pendingFacts } from './pending-action';

const pending = (fields: Record<string, unknown>) => normalisePendingAction({ id: 'k1', site: 'https://www.loja.example', ...fields })!;

describe('pendingFacts', () => {
  const seventy = 'Confirmar a encomenda de dois pares de auscultadores sem fios pretos';
  it.each([
    ['a click', { action: 'click', label: 'Adicionar ao carrinho' }, 'Posso clicar em «Adicionar ao carrinho»?', 'Permitir'],
    ['a click with no label', { action: 'click' }, 'Posso clicar neste elemento?', 'Permitir'],
    ['the visible text before the label', { action: 'click', text: '  Ver\n  mais ', label: 'x' }, 'Posso clicar em «Ver mais»?', 'Permitir'],
    ['a long label cut to 59 and "…"', { action: 'click', label: seventy }, `Posso clicar em «${seventy.slice(0, 59)}…»?`, 'Permitir'],
    ['a risky click', { action: 'click', label: 'Apagar conta', risk: 'high' }, 'Queres mesmo clicar em «Apagar conta»?', 'Sim, clicar em «Apagar conta»'],
    ['a fill', { action: 'fill', label: 'Email' }, 'Posso preencher «Email»?', 'Permitir'],
    ['a fill with no label', { action: 'fill' }, 'Posso preencher este campo?', 'Permitir'],
    ['a submit', { action: 'click', label: 'Enviar', submit: true }, 'Posso enviar este formulário?', 'Permitir'],
    ['a link to another site', { action: 'click', label: 'Sair', crossOrigin: true, targetOrigin: 'https://www.outra.example' }, 'Posso abrir outro site (outra.example)?', 'Permitir'],
    ['another site unnamed', { action: 'click', crossOrigin: true }, 'Posso abrir outro site?', 'Permitir'],
    ['a terminal command', { action: 'ferramenta', ferramenta: 'terminal', risk: 'high' }, 'Queres mesmo correr este comando?', 'Sim, correr este comando'],
    ['a Python script', { action: 'ferramenta', ferramenta: 'python' }, 'Posso correr este script Python?', 'Permitir'],
    ['a page read', { action: 'ferramenta', ferramenta: 'ler_pagina' }, 'Posso ler loja.example?', 'Permitir'],
    ['a page read with no site', { action: 'ferramenta', ferramenta: 'ler_pagina', site: '' }, 'Posso ler esta página?', 'Permitir'],
    ['a site to open, even risky', { action: 'ferramenta', ferramenta: 'abrir_site', site: 'https://www.novo.example', risk: 'high' }, 'O agente quer abrir novo.example', 'Permitir'],
    ['a connector call', { action: 'ferramenta', ferramenta: 'criar_evento', site: 'mcp:agenda', conector: { servidor: 'Agenda', ferramenta: 'criar_evento' } }, 'Posso usar Agenda · criar_evento?', 'Permitir'],
    ['another tool', { action: 'ferramenta', ferramenta: 'outra' }, 'Posso executar esta ação?', 'Permitir'],
  ])('%s', (_, fields, title, primary) => {
    const facts = pendingFacts(pending(fields));
    expect(facts.title).toBe(title);
    expect(facts.primaryLabel).toBe(primary);
  });

  it('opens the details for risky actions, sent forms and risky connector calls only', () => {
    const open = (fields: Record<string, unknown>) => pendingFacts(pending(fields)).detailsOpen;
    expect(open({ action: 'click', risk: 'high' })).toBe(true);
    expect(open({ action: 'click', submit: true, form: { fields: [] } })).toBe(true);
    expect(open({ action: 'click', submit: true })).toBe(false);
    expect(open({ action: 'ferramenta', conector: {}, classe: 'pagamento' })).toBe(true);
    expect(open({ action: 'ferramenta', conector: {}, classe: 'escrita' })).toBe(false);
    expect(open({ action: 'click' })).toBe(false);
  });

  it('offers "allow always" on the page of a writing action, or for a site to open', () => {
    const always = (fields: Record<string, unknown>) => pendingFacts(pending(fields)).alwaysSite;
    expect(always({ action: 'fill', classe: 'escrita', currentOrigin: 'https://www.loja.example' })).toBe('https://www.loja.example');
    expect(always({ action: 'fill', classe: 'escrita' })).toBeNull();
    expect(always({ action: 'fill', classe: 'externo', currentOrigin: 'https://www.loja.example' })).toBeNull();
    expect(always({ action: 'ferramenta', ferramenta: 'abrir_site', site: 'https://novo.example' })).toBe('https://novo.example');
  });

  it('lists each warning once, leaving out what the reviewer already said', () => {
    const warnings = (fields: Record<string, unknown>) => pendingFacts(pending({ action: 'click', ...fields })).warnings;
    expect(
      warnings({
        risk: 'high',
        riskReasons: ['Parece apagar algo.', 'Parece apagar algo.', 'Envia um formulário.'],
        mismatch: true,
        crossOrigin: true,
        targetOrigin: 'https://outra.example',
        escalada: 'Envia um formulário. Confirma antes.',
      }),
    ).toEqual(['Parece apagar algo.', mismatchWarning, 'Vai para outro site: https://outra.example']);
    // Risk reasons of an ordinary action stay in the details.
    expect(warnings({ riskReasons: ['Envia um formulário.'] })).toEqual([]);
    expect(warnings({ crossOrigin: true })).toEqual([]);
  });
});

describe('deadlineText', () => {
  it.each([
    [null, false, ''],
    [30, true, 'Prazo em pausa enquanto controlas o browser.'],
    [601, false, 'À espera de ti'],
    [600, false, 'Expira em 10:00; sem resposta, a tarefa pára sem agir.'],
    [75, false, 'Expira em 1:15; sem resposta, a tarefa pára sem agir.'],
    [5, false, 'Expira em 0:05; sem resposta, a tarefa pára sem agir.'],
    [0, false, 'A aprovação expirou.'],
  ])('%s seconds left, paused %s', (left, paused, text) => {
    expect(deadlineText(left, paused)).toBe(text);
  });
});
