import { describe, expect, it } from 'vitest';
import { createdFilesText, elapsedText, numberSources, withoutModelInstructions } from './task-text';

describe('the texts of a task view', () => {
  it.each([
    ['drops the sentences meant for the model', 'Feito. Diz ao utilizador que acabou! Tudo bem.\nNão repitas isto.', 'Feito. Tudo bem.'],
    ['leaves other text alone', 'Resposta pronta.\n\nFim.', 'Resposta pronta.\n\nFim.'],
  ])('%s', (_name, input, output) => {
    expect(withoutModelInstructions(input)).toBe(output);
  });

  it.each([
    [400, true, '1 s'],
    [59_400, true, '59 s'],
    [185_000, true, '3 min 5 s'],
    [185_000, false, '3 min'],
    [7_200_000, true, '2 h'],
    [7_860_000, false, '2 h 11 min'],
  ])('writes %i ms as elapsed time', (ms, running, text) => {
    expect(elapsedText(ms, running)).toBe(text);
  });

  it('counts what was created', () => {
    expect([createdFilesText({ images: 1, others: 0 }), createdFilesText({ images: 0, others: 2 }), createdFilesText({ images: 2, others: 1 })]).toEqual([
      '1 imagem criada',
      '2 ficheiros criados',
      '2 imagens e 1 ficheiro criados',
    ]);
  });

  it('links the numbered sources of a result, and only those it lists', () => {
    const result = 'A [1], B [2] e C [3](x) [1]: y.\n\n### Fontes\n1. [Loja](https://loja.example)\n2) [Outra](ftp://outra.example)';
    expect(numberSources(result)).toBe(
      'A [1](https://loja.example), B [2] e C [3](x) [1]: y.\n\n### Fontes\n1. [Loja](https://loja.example)\n2) [Outra](ftp://outra.example)',
    );
    expect(numberSources('Sem fontes [1].')).toBe('Sem fontes [1].');
  });
});
