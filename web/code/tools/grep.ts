import { objectSchema, textParam, type AgentTool } from '../../agent/types';
import { confinePath, errorText, projectRelative, shellQuote } from './paths';
import { runCommand } from './run-command';
import { failure, noMatches, textArg } from './results';

export const grepTool: AgentTool = {
  name: 'grep',
  description: 'Procura um padrão (regex) no conteúdo dos ficheiros. Devolve ficheiro:linha:texto.',
  readOnly: true,
  parameters: objectSchema(
    {
      pattern: textParam('O padrão (regex estilo grep -E).'),
      path: textParam('Subdiretório a limitar, opcional.'),
    },
    ['pattern'],
  ),
  async run(args, ctx) {
    try {
      const path = shellQuote(projectRelative(ctx.cwd, confinePath(ctx.cwd, textArg(args, 'path') || '.')));
      const pattern = shellQuote(textArg(args, 'pattern'));
      const command = `if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then git grep -nI -E --untracked -- ${pattern} -- ${path}; else grep -rnI -E --exclude-dir=node_modules --exclude-dir=.git -- ${pattern} ${path}; fi 2>/dev/null | head -100`;
      const run = await runCommand(ctx.cwd, command, ctx.signal);
      return { output: run.stdout.trim() || noMatches };
    } catch (error) {
      return failure(`Erro: ${errorText(error)}`);
    }
  },
};
