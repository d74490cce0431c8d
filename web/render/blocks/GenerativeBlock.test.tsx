import { render } from '@testing-library/react';
import { createElement, type ComponentType } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { MarkdownView } from '../MarkdownView';
import { renderBlock } from '../../test/render-block';

// Counts the parses of each body and the renders of each block type.
const counts = vi.hoisted(() => ({ parses: new Map<string, number>(), renders: new Map<string, number>() }));
const bump = (map: Map<string, number>, key: string) => map.set(key, (map.get(key) ?? 0) + 1);

vi.mock('./protocol', async (importOriginal) => {
  const actual = await importOriginal<typeof import('./protocol')>();
  return {
    ...actual,
    parseGenerativeBlock: (body: string) => {
      bump(counts.parses, body);
      return actual.parseGenerativeBlock(body);
    },
  };
});

vi.mock('./index', async (importOriginal) => {
  const actual = await importOriginal<typeof import('./index')>();
  const counted = Object.fromEntries(
    Object.entries(actual.blockComponents).map(([type, Block]) => [
      type,
      (props: object) => {
        bump(counts.renders, type);
        return createElement(Block as ComponentType<object>, props);
      },
    ]),
  );
  return { blockComponents: counted };
});

const list = '{"type": "list", "items": ["um"]}';
const note = 'Não foi possível mostrar este elemento.';

describe('GenerativeBlock', () => {
  it('stays hidden while its fence is open in a streaming reply, whatever the body holds', () => {
    for (const body of [list, '{"type": "li', 'nada']) {
      const { container } = renderBlock(body, { streaming: true, fechado: false });
      expect(container.innerHTML).toBe('');
    }
  });

  it('enters animated when the fence closes during the stream, and is static in a stored reply', () => {
    const { container, rerender } = render(<MarkdownView text={'Antes\n\n```vebo-ui\n{"type": "list",'} streaming />);
    expect(container.querySelector('.vb-ui, .vb-ui-falha')).toBeNull();
    rerender(<MarkdownView text={`Antes\n\n\`\`\`vebo-ui\n${list}\n\`\`\`\n\nDepois`} streaming />);
    expect(container.querySelector('.vb-ui-a-entrar > section.vb-ui.vb-ui-list')).not.toBeNull();
    const stored = render(<MarkdownView text={`\`\`\`vebo-ui\n${list}\n\`\`\``} />).container;
    expect(stored.querySelector('.vb-ui-bloco > .vb-ui-list')).not.toBeNull();
  });

  it('shows a block whose fence never closed once the reply ends, or the failure note', () => {
    const { container, rerender } = render(<MarkdownView text={`\`\`\`vebo-ui\n${list}`} streaming />);
    expect(container.innerHTML).toBe('');
    rerender(<MarkdownView text={`\`\`\`vebo-ui\n${list}`} />);
    expect(container.querySelector('.vb-ui-list')).not.toBeNull();
    const broken = render(<MarkdownView text={'Texto\n\n```vebo-ui\n{"type": "list", "items": [}\n```\n\nFim'} />).container;
    expect(broken.querySelector('p.vb-ui-falha[role="note"]')?.textContent).toBe(note);
    expect([...broken.querySelectorAll('.vb-paragraph')].map((p) => p.textContent)).toEqual(['Texto', 'Fim']);
  });

  it('never inserts reply text as markup, nor makes a link of a script address', () => {
    const { container } = renderBlock({
      type: 'list',
      title: '<img src=x onerror="alert(1)">',
      items: [{ title: '<script>alert(1)</script>', text: '[abre](javascript:alert(1)) e **forte**' }],
    });
    expect(container.querySelector('img, script, a')).toBeNull();
    expect(container.querySelector('.vb-ui-titulo')?.textContent).toBe('<img src=x onerror="alert(1)">');
    expect(container.querySelector('.vb-ui-linha-texto strong')?.textContent).toBe('forte');
  });
});

describe('a reply with eight blocks streaming in', () => {
  const bodies = [
    list,
    '{"type": "stats", "items": [{"label": "a", "value": "1"}]}',
    '{"type": "callout", "text": "nota"}',
    '{"type": "steps", "steps": ["a", "b"]}',
    '{"type": "checklist", "items": ["a"]}',
    '{"type": "chart", "labels": ["a", "b"], "series": [[1, 2]]}',
    '{"type": "calculator", "inputs": [{"id": "x", "label": "X", "min": 0, "max": 1}], "outputs": [{"label": "2x", "formula": "2 * x"}]}',
    '{"type": "quiz", "question": "q", "options": ["a", "b"], "answer": 0}',
  ];
  const reply = bodies.map((body, i) => `Parágrafo ${i} com algum texto.\n\n\`\`\`vebo-ui\n${body}\n\`\`\``).join('\n\n') + '\n\nFim.';

  it('parses each body once its fence closes and never renders a settled block again', () => {
    counts.parses.clear();
    counts.renders.clear();
    const pieces = reply.match(/\S+\s*|\s+/g)!;
    let text = '';
    const { container, rerender } = render(<MarkdownView text="" streaming />);
    for (const piece of pieces) {
      text += piece;
      rerender(<MarkdownView text={text} streaming />);
    }
    expect(container.querySelectorAll('.vb-ui-a-entrar')).toHaveLength(8);
    expect([...counts.parses.values()]).toEqual(Array(8).fill(1));
    expect([...counts.parses.keys()]).toEqual(bodies);
    expect([...counts.renders.values()]).toEqual(Array(8).fill(1));

    // The end of the stream parses and renders no block again.
    rerender(<MarkdownView text={text} />);
    expect([...counts.parses.values()]).toEqual(Array(8).fill(1));
    expect([...counts.renders.values()]).toEqual(Array(8).fill(1));
    expect(container.querySelectorAll('.vb-ui-falha')).toHaveLength(0);
  });
});
