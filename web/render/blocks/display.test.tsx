import { act, fireEvent, render } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { PlatformProvider, type PlatformAdapter } from '../../app/providers';
import { allNamed, blockElement, named, renderBlock } from '../../test/render-block';

const texts = (root: ParentNode, selector: string) => [...root.querySelectorAll(selector)].map((e) => e.textContent);

describe('stats', () => {
  it.each([
    [4, '4'],
    [5, '3'],
  ])('%s items lay out in %s columns', (count, columns) => {
    const items = Array.from({ length: count }, (_, i) => ({ label: `l${i}`, value: 'v' }));
    const { container } = renderBlock({ type: 'stats', items });
    expect((container.querySelector('.vb-ui-stats-grelha') as HTMLElement).style.getPropertyValue('--vb-ui-colunas')).toBe(columns);
  });

  it('shows progress read as a share or a percentage, tones, notes and the closing note', () => {
    const items = [
      { label: 'a', value: '1', progress: 50, tone: 'good', note: '*bom*' },
      { label: 'b', value: '2', progress: 0.5 },
      { label: 'c', value: '3', progress: 1 },
      { label: 'd', value: '4' },
    ];
    const { container } = renderBlock({ type: 'stats', title: 'Semana', items, note: 'Fonte' });
    const bars = [...container.querySelectorAll('[role="progressbar"]')];
    expect(bars.map((bar) => bar.getAttribute('aria-valuenow'))).toEqual(['50', '50', '100']);
    expect((bars[2].firstChild as HTMLElement).style.width).toBe('100%');
    expect(container.querySelector('.vb-ui-stat.is-good .vb-ui-stat-nota em')?.textContent).toBe('bom');
    expect(container.querySelector('section.vb-ui.vb-ui-stats > .vb-ui-titulo')?.textContent).toBe('Semana');
    expect(container.querySelector('.vb-ui-rodape')?.textContent).toBe('Fonte');
  });
});

describe('steps', () => {
  it('moves back and forth and marks the steps done before the open one', () => {
    const { container } = renderBlock({ type: 'steps', steps: ['Um', 'Dois', { title: 'Três', text: 'fim' }] });
    const back = named(/Anterior/);
    const forward = named(/Seguinte/);
    expect(back).toHaveProperty('disabled', true);
    expect(container.querySelector('.vb-ui-passos-navegar span')?.textContent).toBe('1 de 3');
    fireEvent.click(allNamed(/^/, 'tab')[2]);
    expect(forward).toHaveProperty('disabled', true);
    expect(container.querySelector('.vb-ui-passos-navegar span')?.textContent).toBe('3 de 3');
    expect(allNamed(/^/, 'tab').map((tab) => tab.className)).toEqual(['is-feito', 'is-feito', 'is-aberto']);
    expect(named(/^/, 'tabpanel').textContent).toBe('Trêsfim');
    fireEvent.click(back);
    expect(allNamed(/^/, 'tab')[1].getAttribute('aria-selected')).toBe('true');
    expect(texts(container, '.vb-ui-passo-n')).toEqual(['', '2', '3']);
  });
});

describe('tabs', () => {
  const tabs = [
    { label: 'A', group: 'Seg', items: ['a'] },
    { label: 'B', group: 'Seg', text: '**negrito**' },
    { label: 'C', group: 'Ter', text: 'c' },
    { label: 'D', text: 'sem grupo' },
  ];

  it('shows the tabs of the chosen group only, and a tab without a group never', () => {
    const { container } = renderBlock({ type: 'tabs', tabs });
    const select = document.querySelector<HTMLSelectElement>('select[aria-label="Grupo"]')!;
    expect(texts(select, 'option')).toEqual(['Seg', 'Ter']);
    expect(allNamed(/^/, 'tab').map((t) => t.textContent)).toEqual(['A', 'B']);
    fireEvent.click(named('B', 'tab'));
    expect(container.querySelector('.vb-ui-painel-texto strong')?.textContent).toBe('negrito');
    fireEvent.change(select, { target: { value: 'Ter' } });
    expect(allNamed(/^/, 'tab').map((t) => t.textContent)).toEqual(['C']);
    expect(named('C', 'tab').getAttribute('aria-selected')).toBe('true');
    expect(named(/^/, 'tabpanel').textContent).toBe('c');
  });

  it('shows no selector for a single group', () => {
    renderBlock({ type: 'tabs', tabs: tabs.slice(0, 2) });
    expect(document.querySelector('select')).toBeNull();
  });

  it('copies the selected tab of a days block, confirming for a moment', async () => {
    vi.useFakeTimers();
    const copyText = vi.fn(async () => {});
    const adapter = { copyText } as unknown as PlatformAdapter;
    const body = { type: 'tabs', style: 'days', copy: true, tabs: [{ label: 'Seg', items: [{ title: 'Correr', text: '5 km' }] }, { label: 'Ter', text: 'Livre' }] };
    render(<PlatformProvider adapter={adapter}>{blockElement(body)}</PlatformProvider>);
    const button = named('Copiar este dia');
    await act(async () => fireEvent.click(button));
    expect(copyText).toHaveBeenCalledWith('**Seg**\n- Correr: 5 km');
    expect(button.textContent).toBe('Copiado');
    await act(async () => vi.advanceTimersByTime(1500));
    expect(button.textContent).toBe('Copiar este dia');
  });
});

describe('venn', () => {
  const painted = (container: HTMLElement) =>
    [...container.querySelectorAll('.vb-ui-venn-pinta')].map((e) => `${e.getAttribute('cx')}:${e.hasAttribute('mask') ? 'mask' : 'clip'}`);

  it.each([
    ['a', ['84:mask', '136:clip']],
    ['only-b', ['136:mask']],
    ['union', ['84:mask', '136:mask', '136:clip']],
    ['none', []],
  ])('highlight %s shades its regions', (highlight, regions) => {
    const { container } = renderBlock({ type: 'venn', sets: ['Gatos', 'Cães'], highlight, caption: 'c' });
    expect(painted(container)).toEqual(regions);
    expect(container.querySelector('svg')?.getAttribute('aria-label')).toBe('Gatos e Cães — c');
  });

  it('gives every block and diagram masks of its own, which the shading names', () => {
    const body = { type: 'venn', diagrams: [{ highlight: 'only-a' }, { highlight: 'only-a', label: 'L' }] };
    const { container } = render(
      <>
        {blockElement(body)}
        {blockElement(body)}
      </>,
    );
    const ids = [...container.querySelectorAll('mask, clipPath')].map((e) => e.id);
    expect(new Set(ids).size).toBe(12);
    for (const shade of container.querySelectorAll('[mask]')) {
      const id = /^url\(#(.+)\)$/.exec(shade.getAttribute('mask')!)![1];
      expect(ids).toContain(id);
    }
    expect(container.querySelector('figcaption .vb-ui-venn-rotulo')?.textContent).toBe('L');
  });
});

describe('compare, callout, timeline, groups', () => {
  it('shows a badge as the seal of a recommended option, and "Recomendada" without one', () => {
    const { container } = renderBlock({
      type: 'compare',
      options: [{ name: 'A', badge: 'Novo', recommended: true, pros: ['x'], cons: ['y'] }, { name: 'B', recommended: true }, { name: 'C' }],
    });
    expect(texts(container, '.vb-ui-selo')).toEqual(['Novo']);
    expect(container.querySelector('.is-recomendada .vb-ui-opcao-nome')?.textContent).toBe('A');
    expect(named('A favor', 'img')).toBeTruthy();
    const { container: second } = renderBlock({ type: 'compare', options: [{ name: 'A', recommended: true }, { name: 'B' }] });
    expect(texts(second, '.vb-ui-selo')).toEqual(['Recomendada']);
  });

  it('draws a callout as an aside with its tone, and a timeline with its states', () => {
    const { container } = renderBlock({ type: 'callout', tone: 'warning', title: 'Atenção', text: 'Cuidado' });
    expect(container.querySelector('aside.vb-ui.vb-ui-callout.is-warning strong')?.textContent).toBe('Atenção');
    const timeline = renderBlock({ type: 'timeline', items: [{ title: 'a', status: 'done', label: '2020' }, { title: 'b' }] }).container;
    expect([...timeline.querySelectorAll('ol > li')].map((li) => li.className)).toEqual(['is-done', '']);
    expect(timeline.querySelector('.is-done .vb-ui-ponto svg')).not.toBeNull();
    const groups = renderBlock({ type: 'groups', groups: [{ label: 'G', items: ['a', 'b'] }], caption: 'legenda' }).container;
    expect(groups.querySelector('.vb-ui-grupo-bloco.is-blue .vb-ui-grupo-itens')?.childElementCount).toBe(2);
  });
});
