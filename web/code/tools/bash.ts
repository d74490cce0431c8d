import { objectSchema, textParam, numberParam, type AgentTool, type ApprovalRequest } from '../../agent/types';
import { callsGit, isReadOnlyCommand } from '../permissions/shell-command';
import { shellGuard } from '../permissions/shell-guard';
import { loadShellGrammar } from '../shell/grammar';
import { gitRepositoryWarning } from './git-repository';
import { errorText } from './paths';
import { defaultCommandTimeoutMs, runCommand } from './run-command';
import { failure, numberOr, refusalResult, textArg } from './results';

const keptOutput = 60_000;

// The request put to the approval flow. A git command that would run without asking first has
// its repository checked; a warning goes with the request, and a request with a warning asks.
async function approvalRequest(command: string, root: string, signal: AbortSignal): Promise<ApprovalRequest> {
  const request: ApprovalRequest = { kind: 'bash', summary: command };
  if (isReadOnlyCommand(command) && callsGit(command)) {
    const warning = await gitRepositoryWarning(root, signal);
    if (warning !== null) request.detail = warning;
  }
  return request;
}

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
    const command = textArg(args, 'command').trim();
    if (command === '') return failure('comando vazio');
    // Without the grammar nothing reads as plain, so every command would ask; load it first.
    await loadShellGrammar().catch(() => {});
    const refusal = shellGuard(command, ctx.cwd);
    if (refusal !== null) return failure(`Comando bloqueado por segurança: ${refusal}.`);
    if (!(await ctx.confirm(await approvalRequest(command, ctx.cwd, ctx.signal)))) return refusalResult();
    try {
      // A command that is not read-only runs only once the user approved it (now or with an
      // "always"), and may run the project's own programs anyway: its hooks run as configured
      // (a commit's checks). A read-only one may run unasked, so git runs no hook for it.
      const gitHooks = !isReadOnlyCommand(command);
      const run = await runCommand(ctx.cwd, command, ctx.signal, numberOr(args.timeout_ms, defaultCommandTimeoutMs), gitHooks);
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
