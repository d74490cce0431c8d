import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { useTextOnFrame, type TextSource } from './use-text-on-frame';

function source(start: string) {
  let text = start;
  const listeners = new Set<() => void>();
  const written = vi.fn();
  const set = (next: string) => {
    text = next;
    for (const listener of listeners) listener();
  };
  const store: TextSource = {
    read: () => text,
    write: (next) => {
      written(next);
      set(next);
    },
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
  return { store, written, set };
}

const renders = vi.fn();
function Box({ from }: { from: TextSource }) {
  renders();
  return <textarea aria-label="caixa" {...useTextOnFrame(from)} />;
}

const nextFrame = () => new Promise((done) => requestAnimationFrame(done));
const box = () => screen.getByLabelText<HTMLTextAreaElement>('caixa');

describe('useTextOnFrame', () => {
  it('tells the source once a frame without drawing the box again, takes in a text the source sets, and tells what is pending when the box goes', async () => {
    const { store, written, set } = source('início');
    const view = render(<Box from={store} />);
    expect(box().value).toBe('início');
    renders.mockClear();
    for (const text of ['o', 'ol', 'olá']) fireEvent.change(box(), { target: { value: text } });
    expect(written).not.toHaveBeenCalled();
    await nextFrame();
    expect(written.mock.calls).toEqual([['olá']]);
    expect(renders).not.toHaveBeenCalled();

    act(() => set('reposto'));
    expect(box().value).toBe('reposto');
    // The text last told, typed again after a reset, is told again.
    fireEvent.change(box(), { target: { value: 'olá' } });
    await nextFrame();
    expect(written.mock.calls).toEqual([['olá'], ['olá']]);

    fireEvent.change(box(), { target: { value: 'olá e mais' } });
    view.unmount();
    expect(written.mock.calls).toEqual([['olá'], ['olá'], ['olá e mais']]);
  });
});
