import { describe, expect, it } from 'vitest';
import { runTool } from '../../agent/loop';
import type { AgentMessage, AgentTool, ToolContext, TurnEvent, TurnModel, TurnRequest } from '../../agent/types';
import { call, scriptedModel, type TurnScript } from '../../test/fake-model';
import { compactContext, contextPressure, estimateTokens, pruneToolResults, summariseHistory } from './compaction';
import { buildSubagentTools, subagentBudget } from './index';
import { runPool } from './pool';
import { runSubagent, subagentTypes, type SubagentOptions, type SubagentProgress } from './run-subagent';

// Every agent's turns are answered from its own prompt (the first user message), so parallel
// agents sharing the model stay independent.
function modelByPrompt(answer: (prompt: string, request: TurnRequest) => TurnScript): TurnModel {
  return {
    async *turn(request): AsyncGenerator<TurnEvent> {
      await new Promise((resolve) => setTimeout(resolve, 1));
      const turn = answer(request.messages[0].content, request);
      if (turn.usage) yield { type: 'usage', inputTokens: turn.usage[0], outputTokens: turn.usage[1] };
      if (turn.text) yield { type: 'text', text: turn.text };
      if (turn.fail) throw turn.fail;
      for (const c of turn.calls ?? []) yield { type: 'tool-call', call: c };
    },
  };
}

const readTool: AgentTool = { name: 'read_file', description: '', parameters: {}, readOnly: true, run: async () => ({ output: 'conteúdo' }) };
const ctx = (signal = new AbortController().signal): ToolContext => ({ cwd: '/p', confirm: async () => true, signal, report: () => {} });

function options(model: TurnModel, extra: Partial<SubagentOptions> = {}): SubagentOptions {
  return { model, tools: [readTool], budget: subagentBudget(), agents: subagentTypes, maxConcurrent: 2, ...extra };
}

const [taskOf, spawnOf, verifyOf] = [0, 1, 2].map((k) => (o: SubagentOptions) => buildSubagentTools(o)[k]);

describe('subagents', () => {
  it('keeps only the text after the last tool and reports progress and control', async () => {
    const model = scriptedModel([{ text: 'vou ler', calls: [call('read_file')], usage: [10, 2] }, { text: ' Encontrei x. ', usage: [5, 1] }]);
    const progress: SubagentProgress[] = [];
    const control: [string, boolean][] = [];
    const result = await runSubagent(
      options(model, { onProgress: (p) => progress.push(p), onControl: (id, stop) => control.push([id, stop !== null]) }),
      ctx(),
      { prompt: ' procura x ', description: 'Procurar x', subagent_type: 'research' },
    );
    expect(result).toEqual({ output: 'Encontrei x.' });
    expect(model.requests[0].system).toBe(subagentTypes[0].system);
    expect(model.requests[0].messages).toEqual([{ role: 'user', content: 'procura x' }]);
    const last = progress.at(-1)!;
    expect(last).toMatchObject({ title: 'Procurar x', status: 'completed', inputTokens: 15, outputTokens: 3, output: 'Encontrei x.' });
    expect(last).not.toHaveProperty('tool');
    expect(progress.some((p) => p.tool === 'read_file')).toBe(true);
    expect(control).toEqual([
      [last.id, true],
      [last.id, false],
    ]);
  });

  it.each<[string, Partial<{ prompt: string; subagent_type: string }>, string]>([
    ['an unknown type', { subagent_type: 'docs' }, "subagente 'docs' não existe. Tipos: research, review, tests."],
    ['an empty prompt', { prompt: '  ' }, 'falta o prompt.'],
  ])('refuses %s', async (_name, request, output) => {
    const result = await taskOf(options(scriptedModel([]))).run({ prompt: 'p', ...request }, ctx());
    expect(result).toEqual({ output, isError: true });
  });

  it.each<[string, number, Record<string, unknown>]>([
    ['task', 0, { prompt: ['procura x'] }],
    ['spawn_agents', 1, { agents: [{ prompt: 'p1' }, { prompt: 7 }] }],
    ['verify', 2, { claim: { texto: 'é seguro' } }],
  ])('%s refuses an argument that is not text and starts no agent', async (name, k, args) => {
    const progress: SubagentProgress[] = [];
    const tool = buildSubagentTools(options(scriptedModel([]), { onProgress: (p) => progress.push(p) }))[k];
    const result = await runTool(tool, { id: 'c1', name, args }, ctx());
    expect(result).toMatchObject({ isError: true, output: expect.stringMatching(/o argumento \w+ tem de ser texto\.$/) });
    expect(progress).toEqual([]);
  });

  it('fails at its step limit and is stopped by its stop operation', async () => {
    const looping = modelByPrompt(() => ({ calls: [call('read_file')] }));
    expect(await runSubagent(options(looping, { maxSteps: 1 }), ctx(), { prompt: 'x' })).toEqual({ output: 'Falhou: Limite de 1 passos atingido.', isError: true });
    let stop: (() => void) | null = null;
    const stopped = runSubagent(options(looping, { onControl: (_id, s) => void (stop ??= s) }), ctx(), { prompt: 'x' });
    await new Promise((resolve) => setTimeout(resolve, 5));
    stop!();
    expect(await stopped).toEqual({ output: 'Cancelado.', isError: true });
  });

  it('runs the first six of eight agents in parallel within one budget per request', async () => {
    const shared = options(modelByPrompt((prompt) => (prompt === 'p3' ? { fail: new Error('caiu') } : { text: `feito ${prompt}` })));
    const reports: string[] = [];
    const agents = [...Array.from({ length: 7 }, (_, k) => ({ description: k === 0 ? '' : `Área ${k}`, prompt: `p${k}` })), 'lixo', { prompt: ' ' }, { prompt: 'p8' }];
    const result = await spawnOf(shared).run({ agents }, { ...ctx(), report: (label) => reports.push(label) });
    expect(reports).toEqual(['⇶ 0/6 agentes…', ...[1, 2, 3, 4, 5, 6].map((k) => `⇶ ${k}/6 agentes concluídos`)]);
    expect(result.isError).toBeUndefined();
    expect(result.output).toBe(
      [
        '6 agentes correram em paralelo (1 com erro).',
        '',
        '## 1. agente 1\nfeito p0',
        '',
        '## 2. Área 1\nfeito p1',
        '',
        '## 3. Área 2\nfeito p2',
        '',
        '## 4. Área 3 (erro)\nFalhou: caiu',
        '',
        '## 5. Área 4\nfeito p4',
        '',
        '## 6. Área 5\nfeito p5',
        '',
        '(limitei aos primeiros 6 de 8.)',
      ].join('\n'),
    );
    expect(await taskOf(shared).run({ prompt: 'mais um' }, ctx())).toEqual({
      output: 'Limite de agentes deste pedido atingido. Continua com os resultados disponíveis.',
      isError: true,
    });
    expect(await spawnOf(shared).run({ agents: [{ prompt: ' ' }] }, ctx())).toEqual({ output: 'spawn_agents: dá pelo menos um agente com prompt.', isError: true });
  });

  it('counts the sceptics votes of verify', async () => {
    let sceptic = 0;
    const answers: TurnScript[] = [
      { text: 'Li o código.\nVEREDITO: refutada — a função não é chamada.' },
      { text: 'verEDITO:   Confirmada porque sim' },
      { fail: new Error('sem rede') },
      { text: 'VEREDITO: confirmada\nVEREDITO: refutada' },
    ];
    const model = modelByPrompt((prompt) => {
      expect(prompt).toMatch(/^Afirmação a verificar: "o bug está em a\.ts"\.\nContexto: visto no log\n\nÉs um revisor CÉTICO\./);
      return answers[sceptic++ % 4];
    });
    const three = await verifyOf(options(model, { maxConcurrent: 1 })).run({ claim: ' o bug está em a.ts ', context: 'visto no log' }, ctx());
    expect(three.output).toBe(
      [
        'Veredito: INCONCLUSIVA (1 confirmam, 1 refutam de 3).',
        '- cético 1: VEREDITO: refutada — a função não é chamada.',
        '- cético 2: verEDITO:   Confirmada porque sim',
        '- cético 3: Falhou: sem rede',
      ].join('\n'),
    );
    expect(await verifyOf(options(model)).run({ claim: '' }, ctx())).toEqual({ output: 'verify: falta a afirmação.', isError: true });
  });

  it('offers no subagent tools when the setting is 0', () => {
    expect(buildSubagentTools(options(scriptedModel([]), { maxConcurrent: 0 }))).toEqual([]);
    expect(buildSubagentTools(options(scriptedModel([]))).map((t) => [t.name, t.readOnly])).toEqual([
      ['task', true],
      ['spawn_agents', true],
      ['verify', true],
    ]);
  });

  it('runPool keeps item order with at most the given number in flight', async () => {
    let inFlight = 0;
    let most = 0;
    const results = await runPool([30, 5, 20, 1, 10], 2, async (ms, index) => {
      most = Math.max(most, ++inFlight);
      await new Promise((resolve) => setTimeout(resolve, ms));
      inFlight--;
      return index;
    });
    expect(results).toEqual([0, 1, 2, 3, 4]);
    expect(most).toBe(2);
    expect(await runPool([], 3, async () => 1)).toEqual([]);
  });
});

describe('compaction', () => {
  const user = (content: string): AgentMessage => ({ role: 'user', content });
  const tool = (content: string, isError?: true): AgentMessage => ({ role: 'tool', toolCallId: 'c', content, ...(isError ? { isError } : {}) });

  it('estimates tokens from the texts and the tool calls', () => {
    const messages: AgentMessage[] = [user('abcd'), { role: 'assistant', content: '', toolCalls: [call('grep', { p: 1 }, 'c')] }];
    expect(estimateTokens('sys', messages)).toBe(Math.ceil((3 + 4 + 16 + 16 + 4 + 7 + 24) / 4));
    expect(contextPressure('', Array.from({ length: 171 }, () => user('a')), { maxTokens: 1_000_000 })).toBeCloseTo(0.855);
  });

  it('shortens only old tool results longer than 400 characters', () => {
    const long = 'x'.repeat(4000) + '\n' + 'y'.repeat(999);
    const messages = [tool(long), tool('z'.repeat(300)), ...Array.from({ length: 12 }, () => tool(long))];
    const original = messages[0];
    pruneToolResults(messages);
    expect(messages[0].content).toBe(`${'x'.repeat(160)}\n… [resultado antigo encurtado para poupar contexto: 2 linhas, 5000 caracteres — volta a correr a ferramenta se precisares]`);
    expect(original.content).toBe(long);
    expect(messages[1].content).toHaveLength(300);
    expect(messages.slice(2).every((m) => m.content === long)).toBe(true);
  });

  it('summarises the old part, merging the summary into the first kept user message', async () => {
    const model = scriptedModel([{ text: '  ## Objetivo\nFazer x.  ' }]);
    const messages: AgentMessage[] = [
      user('faz x'),
      { role: 'assistant', content: 'vou ver', toolCalls: [call('read_file', { path: 'a' }, 'c1')] },
      tool('r'.repeat(1600), true),
      user('e agora y'),
      { role: 'assistant', content: 'ok' },
    ];
    const result = await summariseHistory(model, messages, new AbortController().signal, 2);
    expect(result.replaced).toBe(3);
    expect(result.messages).toEqual([
      { role: 'user', content: 'Resumo da conversa até aqui (o histórico anterior foi compactado):\n\n## Objetivo\nFazer x.\n\n---\n\ne agora y' },
      { role: 'assistant', content: 'ok' },
    ]);
    expect(model.requests[0].tools).toEqual([]);
    expect(model.requests[0].messages[0].content).toBe(
      `Resume esta conversa para a continuar mais tarde.\n\n<conversa>\nPESSOA: faz x\n\nAGENTE: vou ver\n\nAGENTE chamou read_file({"path":"a"})\n\nRESULTADO (erro): ${'r'.repeat(1500)}\n… [cortado]\n</conversa>`,
    );
  });

  it('summarises a conversation that ends in tool results whole, and fails on an empty summary', async () => {
    const messages = [user('a'), ...Array.from({ length: 6 }, () => tool('t'))];
    const whole = await summariseHistory(scriptedModel([{ text: 'Resumo.' }]), messages, new AbortController().signal);
    expect(whole.messages).toEqual([{ role: 'user', content: 'Resumo da conversa até aqui (o histórico anterior foi compactado):\n\nResumo.' }]);
    await expect(summariseHistory(scriptedModel([{ text: ' ' }]), messages, new AbortController().signal)).rejects.toThrow('O modelo não devolveu nenhum resumo.');
  });

  it('acts before a turn only past the threshold: 171 short messages are summarised', async () => {
    const hook = compactContext(scriptedModel([{ text: 'Resumo.' }]), '', { maxTokens: 200_000 });
    const few = Array.from({ length: 169 }, () => user('a'));
    await hook(few, { signal: new AbortController().signal });
    expect(few).toHaveLength(169);
    const many = Array.from({ length: 171 }, (_, k) => user(`m${k}`));
    await hook(many, { signal: new AbortController().signal });
    expect(many).toHaveLength(6);
    expect(many[0].content).toMatch(/^Resumo da conversa até aqui[\s\S]*---\n\nm165$/);
  });
});
