import { objectSchema, textParam, type AgentTool } from '../../agent/types';
import { textArg } from '../tools/results';
import { runPool } from './pool';
import { runSubagent, type SubagentOptions } from './run-subagent';

export function taskTool(options: SubagentOptions): AgentTool {
  const types = options.agents ?? [];
  const typeList = types.length > 0 ? ` Tipos disponíveis: ${types.map((t) => `${t.name} (${t.description})`).join('; ')}.` : '';
  return {
    name: 'task',
    description: `Lança UM SUBAGENTE autónomo para uma tarefa focada (pesquisa ampla, análise em vários ficheiros, investigação) e recebe só o resultado final — poupa contexto. Para VÁRIAS tarefas ao mesmo tempo usa antes o spawn_agents. O subagente não vê esta conversa: dá-lhe um prompt completo e auto-suficiente.${typeList}`,
    readOnly: true,
    parameters: objectSchema(
      {
        description: textParam('Resumo muito curto da tarefa (3-5 palavras).'),
        prompt: textParam('A tarefa detalhada e auto-suficiente para o subagente.'),
        subagent_type: textParam('Opcional: um dos tipos disponíveis.'),
      },
      ['prompt'],
    ),
    run: (args, ctx) =>
      runSubagent(options, ctx, {
        prompt: textArg(args, 'prompt'),
        description: textArg(args, 'description'),
        // Named, even as empty text, the type must be one of the list.
        subagent_type: args.subagent_type === undefined || args.subagent_type === null ? undefined : textArg(args, 'subagent_type'),
      }),
  };
}

export function spawnAgentsTool(options: SubagentOptions & { max?: number }): AgentTool {
  const max = Math.min(50, Math.max(1, options.max ?? 6));
  const concurrency = Math.min(8, Math.max(1, options.maxConcurrent ?? 2));
  const types = options.agents ?? [];
  const typeList = types.length > 0 ? ` Tipos disponíveis: ${types.map((t) => t.name).join(', ')}.` : '';
  return {
    name: 'spawn_agents',
    description: `Lança MUITOS subagentes EM PARALELO — cada um com a sua tarefa — e devolve todos os resultados juntos. Usa quando o trabalho se divide bem: analisar dezenas de ficheiros/áreas ao mesmo tempo, investigar vários ângulos, rever em paralelo. É muito mais rápido do que um a um. Cada agente é independente, não vê os outros e só lê. Podes lançar até ${max} (correm ${concurrency} em simultâneo).${typeList}`,
    readOnly: true,
    parameters: objectSchema(
      {
        agents: {
          type: 'array',
          description: 'Os agentes a lançar em paralelo (cada um com um prompt auto-suficiente).',
          items: objectSchema(
            {
              description: textParam('Resumo curto (3-5 palavras) — vira o cabeçalho.'),
              prompt: textParam('A tarefa detalhada e auto-suficiente do agente.'),
              subagent_type: textParam('Opcional: um dos tipos disponíveis.'),
            },
            ['prompt'],
          ),
        },
      },
      ['agents'],
    ),
    async run(args, ctx) {
      const requested = (Array.isArray(args.agents) ? args.agents : [])
        .map((item: unknown) => {
          const agent = item && typeof item === 'object' ? (item as Record<string, unknown>) : {};
          const type = textArg(agent, 'subagent_type');
          return { description: textArg(agent, 'description'), prompt: textArg(agent, 'prompt'), subagent_type: type === '' ? undefined : type };
        })
        .filter((agent) => agent.prompt.trim() !== '');
      if (requested.length === 0) return { output: 'spawn_agents: dá pelo menos um agente com prompt.', isError: true };
      const agents = requested.slice(0, max);
      const n = agents.length;
      ctx.report?.(`⇶ 0/${n} agentes…`);
      let finished = 0;
      const results = await runPool(agents, concurrency, async (agent) => {
        const result = await runSubagent(options, ctx, agent);
        ctx.report?.(`⇶ ${++finished}/${n} agentes concluídos`);
        return result;
      });
      const failed = results.filter((result) => result.isError).length;
      const sections = results.map((result, k) => `## ${k + 1}. ${agents[k].description || `agente ${k + 1}`}${result.isError ? ' (erro)' : ''}\n${result.output}`);
      let output = `${n} agentes correram em paralelo${failed > 0 ? ` (${failed} com erro)` : ''}.\n\n${sections.join('\n\n')}`;
      if (requested.length > n) output += `\n\n(limitei aos primeiros ${n} de ${requested.length}.)`;
      return failed === n ? { output, isError: true } : { output };
    },
  };
}

const verdictLine = /^VEREDITO:\s*(confirmada|refutada)\b/i;

// A sceptic's vote: the one verdict line of its output, or none.
function vote(output: string): 'confirmada' | 'refutada' | null {
  const verdicts = output.split('\n').flatMap((line) => {
    const match = verdictLine.exec(line);
    return match ? [match[1].toLowerCase() as 'confirmada' | 'refutada'] : [];
  });
  return verdicts.length === 1 ? verdicts[0] : null;
}

export function verifyTool(options: SubagentOptions & { voters?: number }): AgentTool {
  const n = Math.min(5, Math.max(1, options.voters ?? 3));
  const concurrency = Math.min(n, Math.max(1, options.maxConcurrent ?? 2));
  return {
    name: 'verify',
    description: `Verifica ADVERSARIALMENTE uma afirmação/conclusão antes de agires sobre ela: lança ${n} céticos independentes, cada um a TENTAR refutá-la com as ferramentas de leitura, e devolve o veredito (confirmada só se a maioria não a conseguir refutar). Usa-o para conclusões importantes ou arriscadas, como "o erro vem desta função" ou "esta alteração é segura".`,
    readOnly: true,
    parameters: objectSchema(
      {
        claim: textParam('A afirmação/conclusão a verificar.'),
        context: textParam('Contexto ou evidência relevante (opcional).'),
      },
      ['claim'],
    ),
    async run(args, ctx) {
      const claim = textArg(args, 'claim').trim();
      if (claim === '') return { output: 'verify: falta a afirmação.', isError: true };
      const context = textArg(args, 'context');
      const prompt =
        `Afirmação a verificar: "${claim}".${context !== '' ? `\nContexto: ${context}` : ''}\n\n` +
        'És um revisor CÉTICO. Tenta REFUTAR esta afirmação usando as ferramentas de leitura (ler ficheiros, procurar, git). Na dúvida, considera-a NÃO provada. Termina com uma linha EXATAMENTE assim: "VEREDITO: refutada" OU "VEREDITO: confirmada" — e depois 1 frase com a razão.';
      const results = await runPool(Array.from({ length: n }), concurrency, () => runSubagent(options, ctx, { prompt }));
      const votes = results.map((result) => (result.isError ? null : vote(result.output)));
      const confirm = votes.filter((v) => v === 'confirmada').length;
      const refute = votes.filter((v) => v === 'refutada').length;
      const verdict = confirm > n / 2 ? 'CONFIRMADA' : refute > n / 2 ? 'REFUTADA' : 'INCONCLUSIVA';
      const lines = results.map((result, k) => {
        const last = result.output.split('\n').filter((line) => line.trim() !== '').at(-1) ?? '';
        return `- cético ${k + 1}: ${last.slice(0, 200)}`;
      });
      return { output: [`Veredito: ${verdict} (${confirm} confirmam, ${refute} refutam de ${n}).`, ...lines].join('\n') };
    },
  };
}
