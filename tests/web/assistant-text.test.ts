import { describe, expect, it } from 'vitest';
import { displayTitle, isDefaultTitle } from '../../web/app/conversation-title';
import { citationsOf, extractDocumentOffer, extractSuggestions, textOfParts } from '../../web/chat/assistant-text';
import { mathSpans } from '../../web/render/math-spans';
import { insideCode, normaliseThinking, stripThinking } from '../../web/render/reasoning-tags';

const block = (reasoning: string, answer: string) => `<think>${reasoning}</think>\n\n${answer}`;

describe('normaliseThinking', () => {
  it.each([
    ['a well-formed leading block', '<think>a</think>b', '<think>a</think>b', false],
    ['reasoning still being written', '<think>ainda a pensar', '<think>ainda a pensar', false],
    ['no tags at all', 'só resposta', 'só resposta', false],
    ['a missing opening tag', 'raciocínio</think>resposta', block('raciocínio', 'resposta'), true],
    ['a block in the middle', 'Olá <think>x</think> mundo', block('x', 'Olá  mundo'), true],
    ['an empty first block and a later one', '<think></think>A<think>b</think>C', block('b', 'AC'), true],
    ['a stray closing tag after the block', '<think>a</think>B</think>C', block('a\n\nB', 'C'), true],
    ['an unclosed later block', 'R <think>fim', block('fim', 'R '), true],
    ['a closing tag in a fenced block stays', '<think>a</think>\n```\n</think>\n```', '<think>a</think>\n```\n</think>\n```', false],
    ['a closing tag in inline code stays', 'use `</think>` aqui', 'use `</think>` aqui', false],
  ])('%s', (_name, text, texto, corrigido) => {
    expect(normaliseThinking(text)).toEqual({ texto, corrigido });
  });
});

describe('stripThinking', () => {
  it.each([
    ['x<think>y', 'x'],
    ['<think>a</think> resposta ', 'resposta'],
    ['a<think>1</think>b<think>2</think>c', 'abc'],
    ['sem tags </think> ', 'sem tags </think> '],
  ])('%j → %j', (text, expected) => {
    expect(stripThinking(text)).toBe(expected);
  });
});

describe('insideCode', () => {
  const text = 'a `b` c\n```js\nx\n```\nfim';
  it.each([
    [text.indexOf('b'), true],
    [text.indexOf('c'), false],
    [text.indexOf('x'), true],
    [text.indexOf('fim'), false],
  ])('index %i inside code: %j', (index, expected) => {
    expect(insideCode(text, index)).toBe(expected);
  });
});

describe('markers', () => {
  it('takes the last document offer and tidies the text', () => {
    const text = 'Aqui está.\n\n[[documento:docx:Rascunho]]\n\n\n\n[[documento:PDF: Relatório ]]\n\n';
    expect(extractDocumentOffer(text)).toEqual({ clean: 'Aqui está.', doc: { format: 'pdf', title: 'Relatório' } });
    expect(extractDocumentOffer('[[documento:zip:x]]').doc).toBeNull();
  });

  it.each([
    ['[[sugestões: a | Ver mais | Outra pergunta]]', ['Ver mais', 'Outra pergunta']],
    ['[[SUGESTOES:Um, Dois tempos, Três casas, Quatro]]', ['Dois tempos', 'Três casas', 'Quatro']],
    ['[[sugestoes:primeira|segunda]] [[sugestoes:terceira|quarta]]', ['terceira', 'quarta']],
    [`[[sugestoes:${'x'.repeat(81)}|curta]]`, ['curta']],
  ])('suggestions of %j', (marker, suggestions) => {
    expect(extractSuggestions(`Resposta.\n\n${marker}\n`)).toEqual({ clean: 'Resposta.', suggestions });
  });
});

describe('titles and parts', () => {
  it.each([
    [undefined, 'Nova conversa', true],
    ['   ', 'Nova conversa', true],
    ['  New chat ', 'Nova conversa', true],
    ['Viagem a Lisboa', 'Viagem a Lisboa', false],
  ])('displayTitle(%j) = %j', (title, shown, isDefault) => {
    expect(displayTitle(title)).toBe(shown);
    expect(isDefaultTitle(title)).toBe(isDefault);
  });

  it('joins the text parts and picks the citations', () => {
    const parts = [
      { type: 'text' as const, text: 'Olá ' },
      { type: 'citation' as const, url: 'https://a' },
      { type: 'text' as const, text: 'mundo' },
    ];
    expect(textOfParts(parts)).toBe('Olá mundo');
    expect(citationsOf(parts)).toEqual([{ type: 'citation', url: 'https://a' }]);
  });
});

describe('mathSpans', () => {
  it.each([
    ['Custa $5 e $10', []],
    ['$x^2$', [{ inicio: 0, fim: 5, tex: 'x^2', bloco: false }]],
    ['$x$5', []],
    ['$ x$', []],
    ['a $x $ b', []],
    ['`$x$` e ``$y$``', []],
    ['\\(a\\)', [{ inicio: 0, fim: 5, tex: 'a', bloco: false }]],
    ['antes \\[ \\frac{1}{2} \\] depois', [{ inicio: 6, fim: 23, tex: '\\frac{1}{2}', bloco: true }]],
    ['$$ E=mc^2 $$', [{ inicio: 0, fim: 12, tex: 'E=mc^2', bloco: true }]],
    ['$$  $$ e \\( \\)', []],
    ['$a\\$b$', [{ inicio: 0, fim: 6, tex: 'a\\$b', bloco: false }]],
    ['\\(a \\\\) b\\)', [{ inicio: 0, fim: 11, tex: 'a \\\\) b', bloco: false }]],
    ['sem nada', []],
  ])('%j', (text, spans) => {
    expect(mathSpans(text)).toEqual(spans);
  });
});
