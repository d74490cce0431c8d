import { describe, expect, it, vi } from 'vitest';
import type { AgentTool } from '../../agent/types';
import { fakeWorkBridge, pageElement } from '../../test/fake-work-bridge';
import type { ApprovalDetails } from './approval-details';
import { browserTools, executedText, fillValue, unsettledText, type BrowserTask } from './browser-tools';
import { PageReads } from './page-reads';

function setup(answer = true) {
  const bridge = fakeWorkBridge();
  const cards: ApprovalDetails[] = [];
  const stop = vi.fn();
  const controller = new AbortController();
  const task: BrowserTask = {
    bridge,
    sessionId: () => 'work-7',
    reads: new PageReads(),
    confirm: async (details) => (cards.push(details), answer),
    signal: controller.signal,
    stop,
  };
  const tools = new Map(browserTools(task).map((tool) => [tool.name, tool] as [string, AgentTool]));
  const ctx = { cwd: '', confirm: async () => false, signal: controller.signal };
  const run = (name: string, args: Record<string, unknown> = {}) => tools.get(name)!.run(args, ctx);
  return { bridge, cards, stop, controller, run, tools };
}

const click = (target: number, reason = 'Porque sim.') => ({ action: 'click', target, reason });

describe('browserTools', () => {
  it('offers the four tools in order, only work_act changing anything', () => {
    const { tools } = setup();
    expect([...tools.values()].map((t) => [t.name, t.readOnly])).toEqual([
      ['work_observe', true],
      ['work_scroll', true],
      ['work_back', true],
      ['work_act', false],
    ]);
    expect(tools.get('work_act')!.parameters).toMatchObject({ required: ['action', 'target', 'reason'] });
  });

  it('reads through the bridge and reports a failed read as a tool error', async () => {
    const { bridge, run } = setup();
    expect(JSON.parse((await run('work_scroll', { direction: 'up' })).output).observacao).toBe(1);
    await run('work_scroll', { direction: 'sideways' });
    await run('work_back');
    expect(bridge.calls).toEqual([['scroll', 'work-7', 'up'], ['scroll', 'work-7', 'down'], ['back', 'work-7']]);
    bridge.fail('observe', 'Sessão terminada.');
    expect(await run('work_observe')).toEqual({ output: 'Erro na ferramenta: Sessão terminada.', isError: true });
  });
});

describe('work_act', () => {
  it('needs a fresh read before every action', async () => {
    const { run } = setup();
    expect(await run('work_act', click(0))).toEqual({ output: 'Observa a página antes de agir.', isError: true });
    await run('work_observe');
    expect((await run('work_act', click(0))).output).toBe(executedText);
    expect((await run('work_act', click(0))).output).toBe('Observa a página antes de agir.');
  });

  it.each([
    ['a settled page', { ok: true, settled: true }, executedText],
    ['an answer that does not say', { ok: true }, executedText],
    ['a page still sending requests or loading', { ok: true, settled: false }, unsettledText],
  ])('reports the action done on %s', async (_case, answer, output) => {
    const { run, bridge } = setup();
    bridge.execute = async () => answer;
    await run('work_observe');
    expect(await run('work_act', click(0))).toEqual({ output });
  });

  it.each([
    ['an unknown action', { action: 'hover', target: 0 }],
    ['a target that is not an integer', { action: 'click', target: '0' }],
    ['a negative target', { action: 'click', target: -1 }],
    ['a target outside the read', { action: 'click', target: 1 }],
  ])('refuses %s without spending the read', async (_case, args) => {
    const { run, bridge } = setup();
    await run('work_observe');
    expect(await run('work_act', args)).toEqual({ output: 'Ação inválida.', isError: true });
    expect((await run('work_act', click(0))).output).toBe(executedText);
    expect(bridge.callsTo('prepare')).toHaveLength(1);
  });

  it('refuses to fill in an IBAN without spending the read', async () => {
    const { run, bridge } = setup();
    await run('work_observe');
    expect((await run('work_act', { action: 'fill', target: 0, value: 'iban pt50 0002 0123 1234 5678 9015 4', reason: '' })).output).toBe(
      'Não introduzo números de cartão nem IBANs. Por segurança, o utilizador tem de os escrever diretamente no site.',
    );
    expect(bridge.callsTo('prepare')).toEqual([]);
    expect((await run('work_act', { action: 'fill', target: 0, value: 'Ana', reason: 'Nome.' })).output).toBe(executedText);
  });

  it('prepares the action for the session, asks the user, then carries it out', async () => {
    const { run, bridge, cards } = setup();
    await run('work_observe');
    await run('work_act', { action: 'fill', target: 0, value: 'Olá', reason: '  Escrever\n o   nome. ' });
    expect(bridge.callsTo('prepare')).toEqual([['work-7', { action: 'fill', target: 0, value: 'Olá' }]]);
    expect(bridge.callsTo('execute')).toEqual([['work-7', '11', true]]);
    expect(cards[0]).toMatchObject({ action: 'fill', value: 'Olá', reason: 'Escrever o nome.', href: '', submit: false, form: null, risk: 'normal' });
  });

  it('reports a failed preparation or execution to the model, and the task goes on', async () => {
    const { run, bridge, stop } = setup();
    await run('work_observe');
    bridge.fail('prepare', 'Este destino está fora dos sites autorizados.');
    expect((await run('work_act', click(0))).output).toBe('Erro na ferramenta: Este destino está fora dos sites autorizados.');
    bridge.fail('prepare', null);
    await run('work_observe');
    bridge.fail('execute', 'A página mudou. Observa novamente.');
    expect((await run('work_act', click(0))).output).toBe('Erro na ferramenta: A página mudou. Observa novamente.');
    expect(stop).not.toHaveBeenCalled();
  });

  it('refuses on a no: tells the task browser, the model and the run', async () => {
    const { run, bridge, stop } = setup(false);
    await run('work_observe');
    expect(await run('work_act', click(0))).toEqual({ output: 'Ação recusada pelo utilizador. Não voltes a pedi-la.', isError: true });
    expect(bridge.callsTo('execute')).toEqual([['work-7', '11', false]]);
    expect(stop).toHaveBeenCalledWith('Ação recusada. A tarefa foi parada.');
  });

  it('withdraws an allowed action when the task is cancelled before it is sent', async () => {
    const { run, bridge, stop, controller } = setup();
    await run('work_observe');
    const release = bridge.hold('prepare');
    const acting = run('work_act', click(0));
    controller.abort();
    release();
    expect((await acting).output).toBe('Cancelado pelo utilizador.');
    expect(bridge.callsTo('execute')).toEqual([['work-7', '11', false]]);
    expect(stop).not.toHaveBeenCalled();
  });
});

describe('approval details', () => {
  const form = { action: 'https://loja.example/apagar', method: 'post', sensitive: false, fields: [{ label: 'motivo', value: '' }] };
  async function details(element: Record<string, unknown>, action: Record<string, unknown> = click(0)) {
    const { run, bridge, cards } = setup();
    bridge.showPage({ elements: [pageElement(element)], forms: [form] });
    await run('work_observe');
    await run('work_act', action);
    return cards[0];
  }

  it.each([
    ['a link to another allowed site', { kind: 'link', href: 'https://parceiro.example/x', text: 'Continuar', name: 'Continuar' }, ['Abre outro site: https://parceiro.example.']],
    ['a button whose text says "eliminar"', { text: 'Eliminar conta', name: 'Eliminar conta' }, ['Parece apagar, cancelar, pagar, comprar ou transferir algo.']],
    ['a button whose accessible name says "delete"', { text: '🗑', name: 'Delete item' }, ['Parece apagar, cancelar, pagar, comprar ou transferir algo.']],
    ['a POST submit of a form', { submit: true, method: 'post', form: 0, href: 'https://loja.example/guardar', text: 'Guardar', name: 'Guardar' }, ['Envia um formulário (POST).', 'Parece apagar, cancelar, pagar, comprar ou transferir algo.']],
    ['a mismatched name', { text: 'Ver', name: 'Transferir 100 €', mismatch: true }, ['Parece apagar, cancelar, pagar, comprar ou transferir algo.', 'O nome acessível do elemento é diferente do texto visível.']],
    ['a plain button', { text: 'Seguinte', name: 'Seguinte' }, []],
  ])('%s', async (_case, element, reasons) => {
    const card = await details(element);
    expect(card.riskReasons).toEqual(reasons);
    expect(card.risk).toBe(reasons.length > 0 ? 'high' : 'normal');
  });

  it('names the destination and the form of a click, and neither for a fill', async () => {
    const clicked = await details({ submit: true, method: 'post', form: 0, href: 'https://loja.example/enviar', text: 'Enviar' });
    expect(clicked).toMatchObject({ site: 'https://loja.example/', href: 'https://loja.example/enviar', method: 'post', targetOrigin: 'https://loja.example', crossOrigin: false, form: { action: form.action, method: 'post', fields: form.fields } });
    const filled = await details({ kind: 'field', href: 'https://outro.example/', text: 'Apagar tudo', form: 0 }, { action: 'fill', target: 0, value: 'x', reason: '' });
    expect(filled).toMatchObject({ href: '', method: '', form: null, submit: false, crossOrigin: false, risk: 'normal' });
    const mismatched = await details({ kind: 'field', mismatch: true }, { action: 'fill', target: 0, value: 'x', reason: '' });
    expect(mismatched.risk).toBe('high');
  });
});

describe('fillValue', () => {
  it.each([
    ['not a text', 5, 0],
    ['4,000 ASCII characters', 'a'.repeat(4001), 4000],
    ['2,001 two-byte letters, cut on a letter', 'á'.repeat(2001), 2000],
    ['a pair of surrogates is never split', `${'a'.repeat(3998)}😀x`, 3998],
  ])('%s', (_case, value, length) => {
    expect(fillValue(value)).toHaveLength(length);
  });
});
