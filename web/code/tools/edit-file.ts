import { objectSchema, textParam, type AgentTool } from '../../agent/types';
import { codeNative } from '../native';
import { confinePath, errorText, projectRelative } from './paths';
import { changedBeforeWriteText, failure, refusalResult, textArg } from './results';

function occurrences(text: string, part: string): number {
  let count = 0;
  for (let at = text.indexOf(part); at !== -1; at = text.indexOf(part, at + part.length)) count++;
  return count;
}

export const editFileTool: AgentTool = {
  name: 'edit_file',
  description: 'Substitui uma ocorrência EXATA de texto num ficheiro (incluindo indentação). O old_string tem de ser único. Pede confirmação.',
  parameters: objectSchema(
    {
      path: textParam('Caminho do ficheiro.'),
      old_string: textParam('Texto exato a substituir (único).'),
      new_string: textParam('Texto novo.'),
    },
    ['path', 'old_string', 'new_string'],
  ),
  async run(args, ctx) {
    const oldString = textArg(args, 'old_string');
    const newString = textArg(args, 'new_string');
    // An empty text occurs everywhere: there is nothing unique to replace.
    if (oldString === '') return failure('old_string vazio: indica o texto exato a substituir (para um ficheiro novo usa o write_file).');
    try {
      const path = confinePath(ctx.cwd, textArg(args, 'path'));
      const relative = projectRelative(ctx.cwd, path);
      const before = await codeNative.readFile(ctx.cwd, path);
      const count = occurrences(before, oldString);
      if (count === 0) return failure('old_string não encontrado no ficheiro.');
      if (count > 1) return failure(`old_string aparece ${count}× — torna-o único.`);
      const at = before.indexOf(oldString);
      const after = before.slice(0, at) + newString + before.slice(at + oldString.length);
      const approved = await ctx.confirm({
        kind: 'edit',
        summary: `Editar ${relative}`,
        detail: `- ${oldString.slice(0, 400)}\n+ ${newString.slice(0, 400)}`,
        patch: { caminho: relative, antes: before, depois: after },
      });
      if (!approved) return refusalResult();
      if ((await codeNative.readFile(ctx.cwd, path)) !== before) return failure(`Erro a editar: ${changedBeforeWriteText}`);
      await codeNative.writeFile(ctx.cwd, path, after);
      return { output: `Editado ${relative}.` };
    } catch (error) {
      return failure(`Erro a editar: ${errorText(error)}`);
    }
  },
};
