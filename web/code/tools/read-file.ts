import { objectSchema, textParam, numberParam, type AgentTool } from '../../agent/types';
import { codeNative } from '../native';
import { readBuiltInSkill } from '../prompt/skills';
import { confinePath, errorText } from './paths';
import { failure, numberOr, textArg } from './results';

const imageExtension = /\.(?:png|jpe?g|gif|webp|avif|bmp|ico|tiff?|heic)$/i;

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
      try {
        const text = readBuiltInSkill(path) ?? (await codeNative.readFile(ctx.cwd, confinePath(ctx.cwd, path)));
        const start = Math.max(1, Math.floor(numberOr(args.offset, 1)));
        const count = Math.floor(numberOr(args.limit, 2000));
        const lines = text.split('\n').slice(start - 1, start - 1 + Math.max(0, count));
        if (lines.length === 0) return { output: '(ficheiro vazio)' };
        return { output: lines.map((line, k) => `${start + k}\t${line}`).join('\n') };
      } catch (error) {
        return failure(`Erro a ler: ${errorText(error)}`);
      }
    },
  };
}
