import { describe, expect, it, vi } from 'vitest';
import { call, scriptedModel } from '../test/fake-model';
import { agentLoop, cutArgumentsText, type AgentLoopOptions } from './loop';
import { normaliseTodos, updatePlanTool } from './plan';
import type { AgentEvent, AgentMessage, AgentTool, ToolResult } from './types';

// A tool whose runs wait until the test finishes them by name.
function deferredTools(specs: [string, boolean][]) {
  const waiting = new Map<string, (result: ToolResult) => void>();
  const runs: string[] = [];
  const tools: AgentTool[] = specs.map(([name, readOnly]) => ({
    name,
    description: name,
    parameters: { type: 'object', properties: {}, required: [] },
    readOnly,
    run: (args) =>
      new Promise<ToolResult>((resolve) => {
        runs.push(name);
        waiting.set(String(args.tag ?? name), resolve);
      }),
  }));
  const finish = async (tag: string) => {
    await vi.waitFor(() => expect(waiting.has(tag)).toBe(true));
    waiting.get(tag)!({ output: `saída ${tag}` });
    waiting.delete(tag);
  };
  return { tools, finish, runs };
}

const ctxWith = (signal = new AbortController().signal) => ({ cwd: '/p', confirm: async () => false, signal });

async function run(options: Partial<AgentLoopOptions> & Pick<AgentLoopOptions, 'model' | 'tools'>, onEvent?: (e: AgentEvent) => void) {
  const messages: AgentMessage[] = options.messages ?? [{ role: 'user', content: 'pedido' }];
  const events: AgentEvent[] = [];
  for await (const event of agentLoop({ system: 'S', ctx: ctxWith(), ...options, messages })) {
    events.push(event);
    onEvent?.(event);
  }
  return { events, messages };
}

const brief = (events: AgentEvent[]) =>
  events.map((e) =>
    e.type === 'tool-start' ? `start ${e.call.args.tag}` : e.type === 'tool-end' ? `end ${e.result.output.slice(6)}` : e.type === 'assistant-text' ? `text ${e.text}` : e.type === 'error' ? `error ${e.message}` : e.type,
  );

describe('agentLoop', () => {
  const turnCalls = () => [call('read_file', { tag: 'r1' }), call('grep', { tag: 'g' }), call('write_file', { tag: 'w' }), call('read_file', { tag: 'r2' })];
  const specs: [string, boolean][] = [
    ['read_file', true],
    ['grep', true],
    ['write_file', false],
  ];

  it('runs consecutive read-only calls together and appends their results in call order', async () => {
    const { tools, finish } = deferredTools(specs);
    const calls = turnCalls();
    const model = scriptedModel([{ calls }, { text: 'feito' }]);
    const done = run({ model, tools, parallelReadOnly: true });
    await finish('g');
    await finish('r1');
    await finish('w');
    await finish('r2');
    const { events, messages } = await done;
    expect(brief(events)).toEqual(['start r1', 'start g', 'end g', 'end r1', 'start w', 'end w', 'start r2', 'end r2', 'text feito', 'turn-end']);
    expect(messages.filter((m) => m.role === 'tool').map((m) => m.toolCallId)).toEqual(calls.map((c) => c.id));
    expect(events.filter((e) => e.type === 'tool-start').map((e) => (e as { readOnly: boolean }).readOnly)).toEqual([true, true, false, true]);
  });

  it('runs every call alone without parallelReadOnly', async () => {
    const { tools, finish } = deferredTools(specs);
    const done = run({ model: scriptedModel([{ calls: turnCalls() }, {}]), tools });
    for (const tag of ['r1', 'g', 'w', 'r2']) await finish(tag);
    expect(brief((await done).events)).toEqual(['start r1', 'end r1', 'start g', 'end g', 'start w', 'end w', 'start r2', 'end r2', 'turn-end']);
  });

  it('answers an unknown tool by itself and splits the batch around it', async () => {
    const { tools, finish } = deferredTools(specs);
    const calls = [call('read_file', { tag: 'r' }), call('nao_existe'), call('grep', { tag: 'g' })];
    const done = run({ model: scriptedModel([{ calls }, {}]), tools, parallelReadOnly: true });
    await finish('r');
    await finish('g');
    const { events, messages } = await done;
    expect(brief(events)).toEqual(['start r', 'end r', 'start g', 'end g', 'turn-end']);
    expect(messages[3]).toEqual({ role: 'tool', toolCallId: calls[1].id, content: 'Ferramenta desconhecida: nao_existe', isError: true });
  });

  it('answers the calls after a cancellation and ends with "aborted"', async () => {
    const { tools, finish, runs } = deferredTools([['write_file', false]]);
    const controller = new AbortController();
    const calls = [call('write_file', { tag: 'a' }), call('write_file', { tag: 'b' }), call('write_file', { tag: 'c' })];
    const done = run({ model: scriptedModel([{ calls }]), tools, ctx: ctxWith(controller.signal) });
    await finish('a');
    await vi.waitFor(() => expect(runs).toHaveLength(2));
    controller.abort();
    await finish('b');
    const { events, messages } = await done;
    expect(runs).toHaveLength(2);
    expect(events.at(-1)).toEqual({ type: 'aborted' });
    expect(messages.slice(2).map((m) => [m.content, m.isError])).toEqual([
      ['saída a', undefined],
      ['saída b', undefined],
      ['Cancelado pelo utilizador.', true],
    ]);
  });

  it('takes one turn without tools at the step limit, then reports the limit', async () => {
    const tool: AgentTool = { name: 'grep', description: '', parameters: {}, readOnly: true, run: async () => ({ output: 'ok' }) };
    const model = scriptedModel([{ calls: [call('grep')] }, { text: 'Fiz metade.', calls: [call('grep')] }]);
    const { events, messages } = await run({ model, tools: [tool], maxSteps: 1 });
    expect(brief(events).slice(-2)).toEqual(['text Fiz metade.', 'error Limite de 1 passos atingido.']);
    expect(model.requests[1].tools).toEqual([]);
    expect(model.requests[1].messages.at(-1)?.content).toMatch(/^\[Nota do Vebo Code: chegaste ao limite de 1 passos/);
    expect(messages.at(-1)).toEqual({ role: 'assistant', content: 'Fiz metade.' });
    expect(messages.some((m) => m.content.startsWith('[Nota'))).toBe(false);
  });

  it('reports a failed turn after its text, without an assistant message', async () => {
    const { events, messages } = await run({ model: scriptedModel([{ text: 'meio', fail: new Error('caiu') }]), tools: [] });
    expect(brief(events)).toEqual(['text meio', 'error caiu']);
    expect(messages).toHaveLength(1);
  });

  it('turns a throwing tool into an error result, refuses cut-off arguments, and ignores a failing hook', async () => {
    const runs: unknown[] = [];
    const tool: AgentTool = {
      name: 'bash',
      description: '',
      parameters: {},
      run: async (args) => {
        runs.push(args);
        throw new Error('rebentou');
      },
    };
    const model = scriptedModel([{ calls: [call('bash', { command: 'x' }), call('bash', { _raw: '{"comm' })] }, {}]);
    const beforeTurn = vi.fn(async () => {
      throw new Error('sem resumo');
    });
    const { events, messages } = await run({ model, tools: [tool], beforeTurn });
    expect(runs).toHaveLength(1);
    expect(messages.slice(2, 4).map((m) => [m.content, m.isError])).toEqual([
      ['Erro na ferramenta: rebentou', true],
      [cutArgumentsText, true],
    ]);
    expect(beforeTurn).toHaveBeenCalledTimes(2);
    expect(events.at(-1)).toEqual({ type: 'turn-end' });
  });
});

describe('update_plan', () => {
  const ctx = ctxWith();

  it('lists the tasks with their marks and counts the completed ones', async () => {
    const todos = [
      { content: ' Ler ', status: 'done' },
      { content: 'Editar', status: 'in_progress' },
      { content: 'Testar' },
      { content: 'Rever', status: 'completed' },
      'lixo',
      { content: '  ' },
    ];
    expect(normaliseTodos(todos)).toHaveLength(4);
    expect(await updatePlanTool.run({ todos }, ctx)).toEqual({
      output: 'Plano atualizado (1/4 feitas):\n[ ] Ler\n[~] Editar\n[ ] Testar\n[x] Rever',
    });
  });

  it.each([[[{ content: ' ' }]], ['não é lista'], [undefined]])('refuses an empty list (%j)', async (todos) => {
    expect(await updatePlanTool.run({ todos }, ctx)).toEqual({ output: 'lista de tarefas vazia', isError: true });
  });
});
