import { fireEvent } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { labelled, renderBlock } from '../../test/render-block';

const labels = (n: number) => Array.from({ length: n }, (_, i) => `L${i}`);
const numbers = (n: number) => Array.from({ length: n }, (_, i) => i + 1);

describe('bar and line charts', () => {
  it('thins out category labels when their slots are narrow', () => {
    // 24 labels, the most a chart keeps, in the 640-wide drawing: slots of 24.5.
    const { container } = renderBlock({ type: 'chart', labels: labels(30), series: [numbers(30)] });
    const shown = [...container.querySelectorAll('.vb-ui-eixo-x')].map((e) => e.textContent);
    expect(shown).toEqual(labels(24).filter((_, i) => i % 2 === 0));
  });

  it.each([
    [1, 10],
    [3, 0],
  ])('with %s series of ten labels writes %s values above the bars', (count, written) => {
    const series = Array.from({ length: count }, () => numbers(10));
    const { container } = renderBlock({ type: 'chart', labels: labels(10), series });
    expect(container.querySelectorAll('.vb-ui-barra')).toHaveLength(10 * count);
    expect(container.querySelectorAll('.vb-ui-valor')).toHaveLength(written);
  });

  it('keeps bars of negative values inside the drawing, hanging from zero', () => {
    const { container } = renderBlock({ type: 'chart', labels: ['a', 'b'], series: [[-10, -2]], unit: 'kg', title: 'Perdas' });
    const ticks = [...container.querySelectorAll('.vb-ui-eixo text')].map((e) => e.textContent);
    expect(ticks.at(-1)).toBe('0');
    const zero = Number(container.querySelectorAll('.vb-ui-eixo line')[ticks.length - 1].getAttribute('y1'));
    for (const bar of container.querySelectorAll('.vb-ui-barra')) {
      const top = Number(bar.getAttribute('y'));
      const bottom = top + Number(bar.getAttribute('height'));
      expect(top).toBeCloseTo(zero, 6);
      expect(bottom).toBeLessThanOrEqual(24 + 188 + 1e-9);
    }
    expect(container.querySelector('svg')?.getAttribute('aria-label')).toBe('Perdas — a: -10 kg; b: -2 kg');
    expect(container.querySelector('.vb-ui-barra title')?.textContent).toBe('a: -10 kg');
  });

  it('draws a line per series with a legend when there are several', () => {
    const { container } = renderBlock({
      type: 'chart',
      kind: 'line',
      labels: ['a', 'b', 'c'],
      series: [{ name: 'Norte', values: [1, 2, 3] }, [3, 2, 1]],
    });
    expect([...container.querySelectorAll('.vb-ui-legenda span')].map((e) => e.textContent)).toEqual(['Norte', 'Série 2']);
    expect(container.querySelectorAll('.vb-ui-linha polyline')).toHaveLength(2);
    expect(container.querySelectorAll('.vb-ui-linha.vb-ui-serie-1 circle')).toHaveLength(3);
  });
});

describe('donut', () => {
  it('draws only the ring when every value is 0, every share reading "0 %"', () => {
    const { container } = renderBlock({ type: 'chart', kind: 'donut', labels: ['a', 'b'], series: [[0, 0]] });
    expect(container.querySelectorAll('.vb-ui-fatia')).toHaveLength(0);
    expect([...container.querySelectorAll('.vb-ui-anel-lista small')].map((e) => e.textContent)).toEqual(['0 %', '0 %']);
  });

  it('counts negative values as 0 and shows a pointed slice in the centre', () => {
    const { container } = renderBlock({
      type: 'chart',
      kind: 'donut',
      labels: ['a', 'b', 'c'],
      series: [[3, 1, -5]],
      unit: '€',
    });
    const slices = container.querySelectorAll('.vb-ui-fatia');
    expect(slices).toHaveLength(2);
    expect(container.querySelector('svg')?.getAttribute('aria-label')).toBe('Gráfico — a: 3 € (75 %); b: 1 € (25 %); c: 0 € (0 %)');
    expect(container.querySelector('.vb-ui-anel-legenda')?.textContent).toBe('total €');
    fireEvent.pointerEnter(container.querySelectorAll('.vb-ui-anel-lista li')[1]);
    expect(container.querySelector('.vb-ui-anel-total')?.textContent).toBe('1');
    expect(container.querySelector('.vb-ui-anel-legenda')?.textContent).toBe('b · 25 %');
    expect(slices[0].classList.contains('is-apagada')).toBe(true);
    fireEvent.pointerLeave(container.querySelectorAll('.vb-ui-anel-lista li')[1]);
    expect(container.querySelector('.vb-ui-anel-total')?.textContent).toBe('4');
  });
});

describe('calculator', () => {
  it('recomputes every output as a slider moves, writing values with the step\'s decimals', () => {
    const { container } = renderBlock({
      type: 'calculator',
      title: 'IVA',
      inputs: [{ id: 'preco', label: 'Preço', min: 0, max: 100, step: 0.5, value: 10, prefix: '€' }],
      outputs: [
        { id: 'iva', label: 'IVA', formula: 'preco * 0.23', prefix: '€' },
        { label: 'Total', formula: 'preco + iva', prefix: '€', emphasis: true },
        { label: 'Por zero', formula: 'preco / 0' },
      ],
    });
    const slider = labelled(/Preço/);
    const results = () => [...container.querySelectorAll('.vb-ui-calc-saida strong')].map((e) => e.textContent);
    expect(container.querySelector('.vb-ui-calc-entrada strong')?.textContent).toBe('€10');
    expect(results()).toEqual(['€2,3', '€12,3', '—']);
    fireEvent.change(slider, { target: { value: '50.5' } });
    expect(container.querySelector('.vb-ui-calc-entrada strong')?.textContent).toBe('€50,5');
    expect(slider.style.getPropertyValue('--vb-ui-pct')).toBe('50.5%');
    expect(results()).toEqual(['€11,62', '€62,12', '—']);
    expect(container.querySelector('.is-destaque span')?.textContent).toBe('Total');
  });
});
