import { objectSchema, textParam, numberParam, type AgentTool, type ToolResult } from '../../agent/types';
import { formatFileSize } from '../../app/ui/media-types';
import { codeNative, fileTooLargeText } from '../native';
import { readBuiltInSkill } from '../prompt/skills';
import { confinePath, errorText } from './paths';
import { failure, numberOr, textArg } from './results';

const imageExtension = /\.(?:png|jpe?g|gif|webp|avif|bmp|ico|tiff?|heic)$/i;
// How much of a file too large to read whole one call shows.
export const partBytes = 256 * 1024;

function numbered(lines: readonly string[], start: number): ToolResult {
  if (lines.length === 0) return { output: '(ficheiro vazio)' };
  return { output: lines.map((line, k) => `${start + k}\t${line}`).join('\n') };
}

// The lines asked for of a file too large to read whole, as far as one part holds them, and
// what to do to read the rest.
async function partOfLargeFile(root: string, target: string, path: string, start: number, count: number): Promise<ToolResult> {
  const part = await codeNative.readFilePart(root, target, { fromLine: start, maxBytes: partBytes });
  let lines = part.text === '' ? [] : part.text.split('\n');
  // The last line of a cut part may go on past it; a single line is shown cut.
  const longLine = part.cut && lines.length === 1;
  if (part.cut && lines.length > 1) lines = lines.slice(0, -1);
  lines = lines.slice(0, Math.max(0, count));
  const shown = lines.length === 0 ? '' : longLine ? ` Da linha ${start} só se mostra o início, que é longa de mais.` : ` Mostram-se as linhas ${start} a ${start + lines.length - 1}.`;
  const note = `(${path} tem ${formatFileSize(part.size)}, grande de mais para o ler inteiro.${shown} Lê outras partes com offset e limit, ou procura o que precisas com o grep.)`;
  return { output: `${numbered(lines, start).output}\n\n${note}` };
}

export function readFileTool(options: { pageCheck: boolean }): AgentTool {
  return {
    name: 'read_file',
    description: 'Lê o conteúdo de um ficheiro do projeto, com números de linha. Usa antes de editar.',
    readOnly: true,
    parameters: objectSchema(
      {
        path: textParam('Caminho relativo à raiz do projeto.'),
        offset: numberParam('Linha inicial (1-indexed), opcional.'),
        limit: numberParam('Nº de linhas, opcional (default 2000).'),
      },
      ['path'],
    ),
    async run(args, ctx) {
      const path = textArg(args, 'path').trim();
      if (imageExtension.test(path)) {
        const instead = options.pageCheck
          ? 'Para verificar uma página web ou uma cena 3D usa o ver_pagina, que te diz em texto o que está mal.'
          : 'Verifica de outra maneira (os erros da consola, as medidas, os testes).';
        return failure(`${path} é uma imagem, e tu não vês imagens: não a consegues ler, nem em nenhum outro formato. ${instead}`);
      }
      const start = Math.max(1, Math.floor(numberOr(args.offset, 1)));
      const count = Math.floor(numberOr(args.limit, 2000));
      try {
        const builtIn = readBuiltInSkill(path);
        const target = builtIn === null ? confinePath(ctx.cwd, path) : '';
        let text: string;
        try {
          text = builtIn ?? (await codeNative.readFile(ctx.cwd, target));
        } catch (error) {
          if (!errorText(error).startsWith(fileTooLargeText)) throw error;
          return await partOfLargeFile(ctx.cwd, target, path, start, count);
        }
        return numbered(text.split('\n').slice(start - 1, start - 1 + Math.max(0, count)), start);
      } catch (error) {
        return failure(`Erro a ler: ${errorText(error)}`);
      }
    },
  };
}
