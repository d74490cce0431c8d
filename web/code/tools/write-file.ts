import { objectSchema, textParam, type AgentTool } from '../../agent/types';
import { codeNative } from '../native';
import { confinePath, errorText, projectRelative } from './paths';
import { changedBeforeWriteText, failure, isMissingFile, refusalResult, textArg } from './results';

// The file's text, or null when there is no such file. A file that exists but cannot be read
// (not text, no permission) is an error: taking it for empty would let an undo write an empty
// text over it.
async function currentText(root: string, path: string): Promise<string | null> {
  try {
    return await codeNative.readFile(root, path);
  } catch (error) {
    if (isMissingFile(errorText(error))) return null;
    throw error;
  }
}

export const writeFileTool: AgentTool = {
  name: 'write_file',
  description: 'Escreve (ou substitui) um ficheiro inteiro. Para mudanças pontuais usa o edit_file. Pede confirmação.',
  parameters: objectSchema(
    {
      path: textParam('Caminho do ficheiro.'),
      content: textParam('Conteúdo completo.'),
    },
    ['path', 'content'],
  ),
  async run(args, ctx) {
    const content = textArg(args, 'content');
    try {
      const path = confinePath(ctx.cwd, textArg(args, 'path'));
      const relative = projectRelative(ctx.cwd, path);
      const current = await currentText(ctx.cwd, path);
      const before = current ?? '';
      const approved = await ctx.confirm({
        kind: 'write',
        summary: `${before === '' ? 'Criar' : 'Escrever'} ${relative}`,
        detail: content.slice(0, 2000),
        patch: { caminho: relative, antes: before, depois: content },
      });
      if (!approved) return refusalResult();
      if ((await currentText(ctx.cwd, path)) !== current) return failure(`Erro a escrever: ${changedBeforeWriteText}`);
      await codeNative.writeFile(ctx.cwd, path, content);
      return { output: `Escrito ${relative}.` };
    } catch (error) {
      return failure(`Erro a escrever: ${errorText(error)}`);
    }
  },
};
