// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ModelPicker, placeModelPanel } from './ModelPicker';
import { stopIndexAt } from './ReasoningSlider';

afterEach(cleanup);

const models = [
  { spec: 'mock/vebo-ruvel-1', label: 'Vebo Ruvel 1', description: 'Rápido.' },
  { spec: 'vebo/dravio-1', label: 'Vebo Dravio 1' },
  { spec: 'deepseek/deepseek-v4-flash', label: 'Vebo Lirvo 1' },
];
const allLevels = ['off', 'low', 'medium', 'high', 'max'];

describe('the pill', () => {
  it.each([
    { value: 'auto', level: 'high', modes: allLevels, name: 'Modelo: Auto, raciocínio Alto' },
    { value: 'mock/vebo-ruvel-1', level: 'off', modes: allLevels, name: 'Modelo: Vebo Ruvel 1' },
    { value: 'gone/model', level: 'low', modes: allLevels, name: 'Modelo: Modelo, raciocínio Baixo' },
    // a level not on offer counts as "off" and is not shown
    { value: 'mock/vebo-ruvel-1', level: 'medium', modes: ['off', 'high'], name: 'Modelo: Vebo Ruvel 1' },
    // one level only: nothing to show
    { value: 'mock/vebo-ruvel-1', level: 'off', modes: ['off'], name: 'Modelo: Vebo Ruvel 1' },
  ])('$value at $level reads "$name"', ({ value, level, modes, name }) => {
    render(<ModelPicker models={models} value={value} onChange={() => {}} raciocinio={{ modes, value: level, onChange: () => {} }} />);
    expect(screen.getByRole('button', { name })).toBeTruthy();
  });
});

describe('the panel', () => {
  it('lists Auto first, never the image model, and reports a pick', () => {
    const onChange = vi.fn();
    render(<ModelPicker models={models} value="auto" autoOption onChange={onChange} />);
    fireEvent.click(screen.getByRole('button', { name: 'Modelo: Auto' }));
    const names = screen.getAllByRole('option').map((o) => o.querySelector('strong')?.textContent);
    expect(names).toEqual(['Auto', 'Vebo Ruvel 1', 'Vebo Lirvo 1']);
    fireEvent.click(screen.getByRole('option', { name: /Vebo Lirvo 1/ }));
    expect(onChange).toHaveBeenCalledWith('deepseek/deepseek-v4-flash');
    expect(screen.getByRole('button', { name: 'Modelo: Auto' }).getAttribute('aria-expanded')).toBe('false');
  });

  it('takes the keyboard into the list and back to the pill', () => {
    render(<ModelPicker models={models} value="mock/vebo-ruvel-1" autoOption onChange={() => {}} />);
    const pill = screen.getByRole('button', { name: 'Modelo: Vebo Ruvel 1' });
    pill.focus();
    fireEvent.click(pill);
    expect(document.activeElement?.textContent).toContain('Vebo Ruvel 1');
    fireEvent.keyDown(screen.getByRole('listbox'), { key: 'ArrowDown' });
    expect(document.activeElement?.textContent).toContain('Vebo Lirvo 1');
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(document.activeElement).toBe(pill);
    expect(pill.getAttribute('aria-expanded')).toBe('false');
  });

  it('says so when the model has no reasoning', () => {
    render(<ModelPicker models={models} value="x" onChange={() => {}} raciocinio={{ modes: ['off'], value: 'off', onChange: () => {} }} />);
    fireEvent.click(screen.getByRole('button', { name: 'Modelo: Modelo' }));
    expect(screen.getByText('Este modelo responde sem raciocínio.')).toBeTruthy();
    expect(screen.queryByRole('slider')).toBeNull();
  });

  it('moves the level with the keys and stops at the ends', () => {
    const onChange = vi.fn();
    const { rerender } = render(
      <ModelPicker models={models} value="auto" onChange={() => {}} raciocinio={{ modes: allLevels, value: 'low', onChange }} />,
    );
    fireEvent.click(screen.getByRole('button', { name: /Modelo: Auto/ }));
    const slider = screen.getByRole('slider', { name: 'Nível de raciocínio' });
    expect(slider.getAttribute('aria-valuetext')).toBe('Baixo');
    fireEvent.keyDown(slider, { key: 'ArrowRight' });
    fireEvent.keyDown(slider, { key: 'End' });
    fireEvent.keyDown(slider, { key: 'ArrowDown' });
    expect(onChange.mock.calls).toEqual([['medium'], ['max'], ['off']]);
    onChange.mockClear();
    rerender(<ModelPicker models={models} value="auto" onChange={() => {}} raciocinio={{ modes: allLevels, value: 'max', onChange }} />);
    fireEvent.keyDown(slider, { key: 'ArrowRight' });
    fireEvent.keyDown(slider, { key: 'End' });
    expect(onChange).not.toHaveBeenCalled();
  });
});

describe('geometry', () => {
  it('opens below a pill near the top of a short window, never shorter than 220 pixels', () => {
    expect(placeModelPanel({ top: 100, bottom: 130 }, 400)).toEqual({ below: true, maxHeight: 254 });
    expect(placeModelPanel({ top: 100, bottom: 130 }, 300)).toEqual({ below: true, maxHeight: 220 });
    expect(placeModelPanel({ top: 700, bottom: 730 }, 800)).toEqual({ below: false, maxHeight: 560 });
  });

  it('picks the nearest stop along the track', () => {
    // a 244 px track from x = 0: stops at 22, 72, 122, 172, 222
    expect([0, 46, 48, 122, 500].map((x) => stopIndexAt(x, 0, 244, 5))).toEqual([0, 0, 1, 2, 4]);
  });
});
