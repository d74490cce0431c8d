import { describe, expect, it } from 'vitest';
import { mathSpans } from './math-spans';
import { insideCode, normaliseThinking, stripThinking } from './reasoning-tags';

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
