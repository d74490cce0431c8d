import { objectSchema, textParam, numberParam, type AgentTool } from '../../agent/types';
import { shellGuard } from '../permissions/shell-guard';
import { errorText } from './paths';
import { defaultCommandTimeoutMs, runCommand } from './run-command';
import { failure, numberOr, refusalResult, textArg } from './results';

const keptOutput = 60_000;

export const bashTool: AgentTool = {
  name: 'bash',
  description: 'Corre um comando de shell na raiz do projeto (testes, build, git…). Pede confirmação. Timeout de 2 min (máximo 10).',
  parameters: objectSchema(
    {
      command: textParam('O comando de shell.'),
      timeout_ms: numberParam('Timeout em ms (default 120000).'),
    },
    ['command'],
  ),
  async run(args, ctx) {
    const command = textArg(args.command).trim();
    if (command === '') return failure('comando vazio');
    const refusal = shellGuard(command, ctx.cwd);
    if (refusal !== null) return failure(`Comando bloqueado por segurança: ${refusal}.`);
    if (!(await ctx.confirm({ kind: 'bash', summary: command }))) return refusalResult();
    try {
      const run = await runCommand(ctx.cwd, command, ctx.signal, numberOr(args.timeout_ms, defaultCommandTimeoutMs));
      let text = [run.stdout, run.stderr].filter((part) => part !== '').join('\n').trim();
      if (text.length > keptOutput) text = text.slice(-keptOutput);
      let output = text || '(sem saída)';
      if (run.timedOut) output += '\n[terminado: timeout]';
      else if (run.cancelled) output += '\n[terminado: cancelado]';
      output += `\n[exit ${run.code}]`;
      return run.code !== 0 || run.timedOut || run.cancelled ? failure(output) : { output };
    } catch (error) {
      return failure(`Erro ao executar: ${errorText(error)}`);
    }
  },
};
