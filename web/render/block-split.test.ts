import { describe, expect, it } from 'vitest';
import { BlockSplitter, groupSize } from './block-split';
import { splitBlocks } from './blocks';

// A reply whose later lines change how earlier ones split: display maths that only closes lines
// later, or never does and turns back into paragraph text; a fence; list continuations; a table;
// a heading that is only a heading once its blank arrives.
const reply = [
  'Intro com $x$ e texto',
  '$$',
  'a + b',
  '$$',
  '',
  'Parágrafo',
  '$$ sem fecho',
  'continua',
  '',
  '- um',
  '  continua',
  '- dois',
  '',
  '```ts',
  'const a = 1;',
  '```',
  '| a | b |',
  '|---|---|',
  '| 1 | 2 |',
  '#',
  '# Título',
  '\\[',
  'x',
].join('\n');

describe('BlockSplitter', () => {
  it('splits a text growing one character at a time as a whole split does, while streaming and at the end', () => {
    const splitter = new BlockSplitter();
    for (let at = 0; at <= reply.length; at++) {
      const text = reply.slice(0, at);
      expect(splitter.split(text, true).flat(), JSON.stringify(text)).toEqual(splitBlocks(text, true));
    }
    expect(splitter.split(reply, false).flat()).toEqual(splitBlocks(reply, false));
  });

  it('ends a full group before a paragraph, list or quote (or at four times its size), the same while streaming as at once', () => {
    const paragraphs = (n: number, from: number) => Array.from({ length: n }, (_, i) => `Parágrafo ${from + i}`);
    const headings = Array.from({ length: groupSize * 5 }, (_, i) => `# Título ${i}`);
    const blocks = [...paragraphs(groupSize - 1, 0), '# Título', '```ts\nconst a = 1;\n```', '- item', '> citação', ...paragraphs(groupSize, 100), ...headings];
    const text = blocks.join('\n\n');
    const sizes = [groupSize + 1, groupSize, groupSize * 4, blocks.length - (groupSize * 6 + 1)];
    expect(new BlockSplitter().split(text, false).map((group) => group.length)).toEqual(sizes);

    // Streamed a line at a time, a group keeps its array once the block after it has settled, and
    // the end groups as a whole split.
    const splitter = new BlockSplitter();
    const lines = text.split('\n');
    let before: string[][] = [];
    for (let at = 1; at <= lines.length; at++) {
      const groups = splitter.split(lines.slice(0, at).join('\n'), true);
      for (let g = 0; g < before.length - 2; g++) expect(groups[g]).toBe(before[g]);
      before = groups as unknown as string[][];
    }
    expect(splitter.split(text, false)).toEqual(new BlockSplitter().split(text, false));
  });

  it('keeps each full group of settled blocks as the same array, and starts again on a text that is no continuation', () => {
    const paragraphs = Array.from({ length: groupSize * 2 + 5 }, (_, i) => `Parágrafo ${i}`);
    const splitter = new BlockSplitter();
    const first = splitter.split(paragraphs.join('\n\n'), true);
    expect(first.map((group) => group.length)).toEqual([groupSize, groupSize, 5]);
    const grown = splitter.split(`${paragraphs.join('\n\n')} e mais\n\n- item`, true);
    expect(grown[0]).toBe(first[0]);
    expect(grown[1]).toBe(first[1]);
    expect(grown[2].at(-1)).toEqual({ source: '- item' });

    const other = splitter.split('Outra\n\nresposta', false);
    expect(other).toEqual([[{ source: 'Outra' }, { source: 'resposta' }]]);
  });

  it.each(['$$\nx + y\n$$', '```ts\nconst a = 1;\n```'])(
    'never moves a block being written back into an earlier group as it changes kind: %j after a full group',
    (tail) => {
      const text = `${Array.from({ length: groupSize }, (_, i) => `Parágrafo ${i}`).join('\n\n')}\n\n${tail}\n\nfim`;
      const splitter = new BlockSplitter();
      let groups = 1;
      for (let at = 1; at <= text.length; at++) {
        const now = splitter.split(text.slice(0, at), true).length;
        expect(now, JSON.stringify(text.slice(0, at).slice(-12))).toBeGreaterThanOrEqual(groups);
        groups = now;
      }
    },
  );
});
