import { objectSchema, textParam, type AgentTool } from '../../agent/types';
import { errorText, shellQuote } from './paths';
import { runCommand } from './run-command';
import { failure, noMatches, textArg } from './results';

// find's -path star crosses folders, so "src/**/*.ts" becomes "./src/*.ts" and finds every depth.
export function globFindPattern(pattern: string): string {
  return `./${pattern.replace(/^\.\//, '').replaceAll('**/', '').replaceAll('**', '*')}`;
}

export const globTool: AgentTool = {
  name: 'glob',
  description: 'Encontra ficheiros por padrão glob (ex.: "src/**/*.ts"). Ignora node_modules/.git.',
  readOnly: true,
  parameters: objectSchema({ pattern: textParam('Padrão glob relativo à raiz.') }, ['pattern']),
  async run(args, ctx) {
    const command = `find . -type f -not -path '*/node_modules/*' -not -path '*/.git/*' -not -path '*/.next/*' -path ${shellQuote(globFindPattern(textArg(args, 'pattern')))} 2>/dev/null | head -300`;
    try {
      const run = await runCommand(ctx.cwd, command, ctx.signal);
      return { output: run.stdout.trim() || noMatches };
    } catch (error) {
      return failure(`Erro: ${errorText(error)}`);
    }
  },
};
