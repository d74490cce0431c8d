import { objectSchema, textParam, type AgentTool } from '../../agent/types';
import { codeNative } from '../native';
import { confinePath, errorText } from './paths';
import { failure, textArg } from './results';

export const listDirTool: AgentTool = {
  name: 'list_dir',
  description: 'Lista ficheiros e pastas de um diretório do projeto.',
  readOnly: true,
  parameters: objectSchema({ path: textParam('Diretório (relativo; "." = raiz).') }, ['path']),
  async run(args, ctx) {
    try {
      const entries = await codeNative.listDir(ctx.cwd, confinePath(ctx.cwd, textArg(args, 'path') || '.'));
      const names = entries
        .filter((entry) => !entry.name.startsWith('.') && entry.name !== 'node_modules')
        .map((entry) => (entry.is_dir ? `${entry.name}/` : entry.name))
        .sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
      return { output: names.length > 0 ? names.join('\n') : '(vazio)' };
    } catch (error) {
      return failure(`Erro: ${errorText(error)}`);
    }
  },
};
