import { describe, expect, it } from 'vitest';
import { SentenceChunker, speechChunks } from './sentence-chunker';
import { markdownToSpeech, prepareSpeechText } from './speech-text';

describe('markdownToSpeech', () => {
  it.each([
    ['a table row becomes its cells', '| Nome | Idade |\n|:---|---:|\n| Ana | 30 |', 'Nome, Idade.\nAna, 30.'],
    ['a heading loses its hashes and ends as a sentence', '## Resumo ##', 'Resumo.'],
    ['list items and task boxes', '- [x] feito\n2) segundo!\n* terceiro', 'feito.\nsegundo!\nterceiro.'],
    ['quotes lose every marker', '> > citado', 'citado'],
    ['citation numbers are not spoken', 'Diz isto [3] e aquilo [1, 2].', 'Diz isto e aquilo.'],
    ['links keep their text, pictures and bare addresses go', 'Vê [o site](https://a.pt) ![img](x.png) em <https://b.pt/x> já', 'Vê o site em já'],
    ['code blocks, open or closed, and inline code', 'Antes\n```js\nx = 1\n```\nUse `npm i` agora\n~~~\nnunca fecha', 'Antes\n\nUse npm i agora'],
    ['mathematics and tags', 'Soma $$x^2$$ e \\(y\\) e \\[z\\] <b>forte</b>', 'Soma e e forte'],
    ['emphasis, strike and emoji; snake_case survives', '**muito** *bom* ~~não~~ _sim_ 👍🏽 nome_de_ficheiro', 'muito bom não sim nome_de_ficheiro'],
    ['rules and separators vanish, paragraphs stay apart', 'um\n\n---\n\n\n\ndois', 'um\n\ndois'],
  ])('%s', (_name, markdown, spoken) => {
    expect(markdownToSpeech(markdown)).toBe(spoken);
  });
});

describe('prepareSpeechText', () => {
  it('drops reasoning, document and suggestion markers', () => {
    const reply = '<think>a pensar</think>Aqui está.\n[[documento:pdf:Relatório]]\n[[sugestoes:Mais|Outra coisa]]';
    expect(prepareSpeechText(reply)).toBe('Aqui está.');
  });
});

describe('speechChunks', () => {
  const long450 = Array.from({ length: 75 }, (_, i) => `pal${String(i).padStart(2, '0')}`).join(' ');

  it.each([
    ['only a code block', '```py\nprint(1)\n```', []],
    ['an abbreviation does not end a sentence', 'O Sr. Silva chegou. Depois saiu.', ['O Sr. Silva chegou.', 'Depois saiu.']],
    ['no pieces without letters or digits', '— … —', []],
    [
      'a long first sentence is cut after its first comma',
      'Olá, hoje vamos ver juntos como se prepara uma boa sopa de legumes da época com muito pouco tempo. Fim.',
      ['Olá,', 'hoje vamos ver juntos como se prepara uma boa sopa de legumes da época com muito pouco tempo.', 'Fim.'],
    ],
  ])('%s', (_name, text, pieces) => {
    expect(speechChunks(text)).toEqual(pieces);
  });

  it('cuts text without sentence ends at blanks, at most 200 characters each', () => {
    expect(long450.length).toBe(449);
    const pieces = new SentenceChunker().push(long450);
    expect(pieces.length).toBe(2);
    for (const piece of pieces) expect(piece.length).toBeLessThanOrEqual(200);
    expect([...pieces, ...new SentenceChunker().flush()].join(' ')).toBe(long450.slice(0, pieces.join(' ').length));
    expect(speechChunks(long450).join(' ')).toBe(long450);
  });
});

describe('SentenceChunker', () => {
  it('waits for a short first sentence to grow, and for the last one to end', () => {
    const chunker = new SentenceChunker();
    expect(chunker.push('Sim. ')).toEqual([]);
    // "Sim." goes once a sentence follows it; the next, under 30 characters, waits for company.
    expect(chunker.push('Claro que sim, é isso mesmo. Depois')).toEqual(['Sim.']);
    expect(chunker.push(' disso, falamos.')).toEqual([]);
    expect(chunker.flush()).toEqual(['Claro que sim, é isso mesmo.', 'Depois disso, falamos.']);
  });

  it('gives the same pieces from fragments pushed one by one as from one push', () => {
    const text =
      'Bom dia a todos. O Dr. Costa explicou o plano com calma, passo a passo, para que ninguém ficasse para trás. ' +
      'Depois, vimos os números! Eram bons? Sim; e a equipa ficou contente com o resultado final. Até amanhã.';
    const whole = new SentenceChunker();
    const expected = [...whole.push(text), ...whole.flush()];
    for (const size of [1, 3, 7, 20]) {
      const parts = new SentenceChunker();
      const got: string[] = [];
      for (let i = 0; i < text.length; i += size) got.push(...parts.push(text.slice(i, i + size)));
      got.push(...parts.flush());
      expect(got).toEqual(expected);
    }
    expect(expected.length).toBeGreaterThan(3);
  });
});
