// Replies built to swell the page: each is laid out a bounded piece at a time, "Mostrar tudo"
// lays out one more piece, and copying the reply or a code block still copies all of it.
import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { MessageBubble } from '../../web/chat/thread/MessageBubble';
import { maxListDepth, maxTableColumns, pieceCost, pieceFormulas, reasoningPieceParagraphs } from '../../web/render/bounds';
import { loadHighlighter } from '../../web/render/highlight';
import { MarkdownView } from '../../web/render/MarkdownView';
import { loadKatex } from '../../web/render/maths';
import { message } from '../../web/test/messages-fixture';

const row = (cells: number) => `|${' c |'.repeat(cells)}`;
const nested = (levels: number) => Array.from({ length: levels }, (_, i) => `${'\t'.repeat(i)}- nível ${i}`).join('\n');

// [name, reply]: each many times a piece, in the shapes that froze the page.
const hostile: [string, string][] = [
  ['one long code block', '```python\n' + 'valor = calcula(1, 2)  # linha\n'.repeat(40_000) + '```\nfim'],
  ['one long code line', '```js\n' + 'a+'.repeat(400_000) + '\n```'],
  ['a long list', '- item da lista\n'.repeat(100_000)],
  ['formulas on one line', '$x^2$ e '.repeat(20_000)],
  ['formulas on lines', 'Seja $x_1 + y$.\n'.repeat(20_000)],
  ['a wide table', [row(10_000), `|${'---|'.repeat(10_000)}`, row(10_000), row(10_000)].join('\n')],
  ['a deep list', nested(1_500)],
  ['many paragraphs', 'Parágrafo *curto*.\n\n'.repeat(60_000)],
  ['emphasis marks', '*a* '.repeat(200_000)],
  ['generative blocks full of formulas', `\`\`\`vebo-ui\n{"type":"list","items":[${'"$x^2$",'.repeat(11)}"$y$"]}\n\`\`\`\n`.repeat(300)],
];

// Everything a reply lays out in one piece stays under this many elements (its formulas, some
// thirty elements each, weigh most).
const maxElements = 40_000;

const elementCount = (root: Element) => root.querySelectorAll('*').length;
const fold = () => document.querySelector('.vb-dobra');

beforeAll(async () => {
  await loadKatex();
  await loadHighlighter();
});

describe('a hostile reply', () => {
  it.each(hostile)('%s: lays out a bounded piece, and "Mostrar tudo" one more', (_name, text) => {
    const { container, unmount } = render(<MarkdownView text={text} />);
    const first = elementCount(container);
    const firstText = container.textContent!.length;
    expect(first).toBeLessThan(maxElements);
    // The piece's text, and the fold's note and the code block's label.
    expect(firstText).toBeLessThanOrEqual(pieceCost + 100);
    expect(container.querySelectorAll('.katex').length).toBeLessThanOrEqual(pieceFormulas);
    expect(fold()?.textContent).toContain(`de ${String(text.length).replace(/\B(?=(\d{3})+$)/g, '\u00a0')} caracteres`);

    fireEvent.click(screen.getByRole('button', { name: 'Mostrar tudo' }));
    expect(container.textContent!.length).toBeGreaterThan(firstText);
    expect(elementCount(container)).toBeLessThan(2 * maxElements);
    expect(container.querySelectorAll('.katex').length).toBeLessThanOrEqual(2 * pieceFormulas);
    unmount();
  }, 60_000);

  it('keeps the pieces asked for when the reply renders again (the stored one in place of the streamed one)', () => {
    const text = hostile[2][1];
    const streamed = render(<MarkdownView text={text} streaming chave="r1" />);
    fireEvent.click(screen.getByRole('button', { name: 'Mostrar tudo' }));
    const shown = streamed.container.textContent!.length;
    streamed.unmount();
    expect(render(<MarkdownView text={text} chave="r1" />).container.textContent!.length).toBe(shown);
  }, 30_000);

  it('lays out no table column past the bound, the rest of each row as one cell of text', () => {
    const { container } = render(<MarkdownView text={[row(1_000), `|${'---|'.repeat(1_000)}`, row(1_000)].join('\n')} />);
    expect(container.querySelectorAll('thead th')).toHaveLength(maxTableColumns + 1);
    expect(container.querySelector('tbody tr:first-child > .vb-table-resto')?.textContent).toMatch(/^c \| c/);
  });

  it('nests lists no deeper than the bound', () => {
    const { container } = render(<MarkdownView text={nested(200)} />);
    let depth = 0;
    for (let list = container.querySelector('ul'); list; list = list.querySelector('ul')) depth++;
    expect(depth).toBe(maxListDepth);
    expect(container.querySelectorAll('li')).toHaveLength(200);
    expect(fold()).toBeNull();
  });

  it('highlights the beginning of a long code block and shows the rest of the piece as plain text', () => {
    const { container } = render(<MarkdownView text={hostile[0][1]} />);
    const code = container.querySelector('pre code[data-linguagem="python"]')!;
    const lastSpan = [...code.querySelectorAll('span')].at(-1)!;
    const plain = code.lastChild as Text;
    expect(plain.nodeType).toBe(Node.TEXT_NODE);
    expect(code.textContent!.indexOf(lastSpan.textContent!)).toBeLessThan(25_000);
    expect(plain.length).toBeGreaterThan(100_000);
  });

  it('copies the whole reply, and a code block cut by the bound copies all its code', async () => {
    const writeText = vi.fn(() => Promise.resolve());
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    const [, text] = hostile[0];
    render(<MessageBubble message={message({ id: 'a1', role: 'assistant', text })} />);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Copiar' })));
    expect(writeText).toHaveBeenLastCalledWith(text);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Copiar código' })));
    expect(writeText).toHaveBeenLastCalledWith('valor = calcula(1, 2)  # linha\n'.repeat(40_000).slice(0, -1));
  });
});

describe('a hostile reasoning section', () => {
  it('shows a bounded piece of its paragraphs, and one more at a time', () => {
    const text = `<think>${'Um passo do raciocínio.\n\n'.repeat(50_000)}</think>Resposta.`;
    const { container } = render(<MarkdownView text={text} />);
    const paragraphs = () => container.querySelectorAll('.vb-think-par').length;
    expect(paragraphs()).toBeLessThanOrEqual(reasoningPieceParagraphs + 1);
    const first = paragraphs();
    fireEvent.click(screen.getByRole('button', { name: 'Mostrar tudo' }));
    expect(paragraphs()).toBeGreaterThan(first);
    expect(paragraphs()).toBeLessThanOrEqual(2 * reasoningPieceParagraphs + 1);
    expect(container.querySelector('.vb-paragraph')?.textContent).toBe('Resposta.');
  }, 30_000);
});

describe('an ordinary long reply', () => {
  it('is laid out whole: no fold', () => {
    const section = (i: number) =>
      `## Secção ${i}\n\nTexto com **ênfase**, $x_${i}$ e \`código\`.\n\n| a | b |\n|---|---|\n${'| x | 1 |\n'.repeat(90)}\n\`\`\`python\n${'print(1)\n'.repeat(90)}\`\`\``;
    const text = Array.from({ length: 40 }, (_, i) => section(i)).join('\n\n');
    const { container } = render(<MarkdownView text={text} />);
    expect(fold()).toBeNull();
    expect(container.querySelectorAll('h4')).toHaveLength(40);
  }, 30_000);
});
