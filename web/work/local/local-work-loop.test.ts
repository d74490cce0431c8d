import { describe, expect, it } from 'vitest';
import type { AgentEvent } from '../../agent/types';
import { fakeWorkBridge } from '../../test/fake-work-bridge';
import { call, scriptedModel, type TurnScript } from '../../test/fake-model';
import type { ApprovalStep } from './browser-tools';
import { localWorkLoop, type LocalWorkOptions } from './local-work-loop';

const observe = () => ({ calls: [call('work_observe')] });
const act = () => ({ calls: [call('work_act', { action: 'click', target: 0, reason: 'Avançar.' })] });

function run(script: TurnScript[], over: Partial<LocalWorkOptions> = {}, bridge = fakeWorkBridge()) {
  const model = scriptedModel(script);
  const controller = new AbortController();
  const events: AgentEvent[] = [];
  const sessions: string[] = [];
  const done = localWorkLoop({
    goal: 'Compra com 4111 1111 1111 1111',
    url: 'https://loja.example/',
    sites: ['https://pagar.example'],
    model,
    bridge,
    confirm: async () => true,
    signal: controller.signal,
    onSession: (id) => sessions.push(id),
    onEvent: (event) => events.push(event),
    ...over,
  });
  return { bridge, model, controller, events, sessions, done };
}

describe('localWorkLoop', () => {
  it('opens the task browser, lets the model read and act once allowed, and closes it at the end', async () => {
    const { bridge, model, events, sessions, done } = run([observe(), act(), observe(), { text: 'Feito.' }]);
    await expect(done).resolves.toBeUndefined();
    expect(sessions).toEqual(['work-1']);
    expect(bridge.calls.map(([name]) => name)).toEqual(['start', 'observe', 'prepare', 'execute', 'observe', 'stop']);
    expect(bridge.callsTo('start')).toEqual([['https://loja.example/', ['https://pagar.example']]]);
    expect(model.requests[0].messages[0].content).toBe(
      'Objetivo: Compra com [número de cartão removido]\nSite inicial: https://loja.example/\nSites autorizados: https://pagar.example',
    );
    expect(model.requests[0].system.split('\n')).toHaveLength(7);
    expect(model.requests[0].tools).toEqual(['work_observe', 'work_scroll', 'work_back', 'work_act']);
    expect(events.at(-1)).toEqual({ type: 'turn-end' });
  });

  it('ends at a refusal with the refusal text, the model told and the window closed', async () => {
    const { bridge, events, done } = run([observe(), act(), { text: 'não devia chegar aqui' }], { confirm: async () => false });
    await expect(done).rejects.toThrow('Ação recusada. A tarefa foi parada.');
    const ends = events.filter((e) => e.type === 'tool-end');
    expect(ends.at(-1)).toMatchObject({ result: { output: 'Ação recusada pelo utilizador. Não voltes a pedi-la.', isError: true } });
    expect(bridge.calls.map(([name]) => name)).toEqual(['start', 'observe', 'prepare', 'execute', 'stop']);
    expect(bridge.callsTo('execute')).toEqual([['work-1', '11', false]]);
  });

  it('stops the window as soon as the task is cancelled, even after an allow', async () => {
    let cancel = () => {};
    const confirm: ApprovalStep = async () => {
      cancel();
      return true;
    };
    const { bridge, controller, done } = run([observe(), act(), { text: 'x' }], { confirm });
    cancel = () => controller.abort();
    await expect(done).resolves.toBeUndefined();
    expect(bridge.callsTo('execute')).toEqual([['work-1', '11', false]]);
    expect(bridge.callsTo('stop')).toEqual([['work-1'], ['work-1']]);
  });

  it('fails with the last failed tool output when the model answers right after it', async () => {
    const { bridge, done } = run([observe(), { text: 'Não consegui ler a página.' }]);
    bridge.fail('observe', 'O site não acabou de carregar. Verifica o browser ou tenta novamente.');
    await expect(done).rejects.toThrow('Erro na ferramenta: O site não acabou de carregar. Verifica o browser ou tenta novamente.');
    expect(bridge.callsTo('stop')).toEqual([['work-1']]);
  });

  it('fails without an approval step, or with the message of a failed start', async () => {
    await expect(run([], { confirm: undefined }).done).rejects.toThrow('O VeboWork precisa de uma aprovação humana configurada.');
    const refused = run([]);
    refused.bridge.fail('start', 'Termina a sessão anterior primeiro.');
    await expect(refused.done).rejects.toThrow('Termina a sessão anterior primeiro.');
    expect(refused.bridge.callsTo('stop')).toEqual([]);
  });

  it('closes a window that opened after the task was cancelled, and runs no model', async () => {
    const bridge = fakeWorkBridge();
    const release = bridge.hold('start');
    const { model, controller, sessions, done } = run([observe()], {}, bridge);
    controller.abort();
    release();
    await expect(done).resolves.toBeUndefined();
    expect(bridge.callsTo('stop')).toEqual([['work-1']]);
    expect(sessions).toEqual([]);
    expect(model.requests).toEqual([]);
  });
});
