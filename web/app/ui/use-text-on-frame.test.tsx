import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { useTextOnFrame } from './use-text-on-frame';

function Box({ value, onText }: { value: string; onText(text: string): void }) {
  return <textarea aria-label="caixa" {...useTextOnFrame(value, onText)} />;
}

const nextFrame = () => new Promise((done) => requestAnimationFrame(done));
const box = () => screen.getByLabelText<HTMLTextAreaElement>('caixa');

describe('useTextOnFrame', () => {
  it('tells the owner once a frame, takes in a value the owner sets, and tells what is pending when the box goes', async () => {
    const onText = vi.fn();
    const view = render(<Box value="" onText={onText} />);
    for (const text of ['o', 'ol', 'olá']) fireEvent.change(box(), { target: { value: text } });
    expect(onText).not.toHaveBeenCalled();
    await nextFrame();
    expect(onText.mock.calls).toEqual([['olá']]);

    view.rerender(<Box value="olá" onText={onText} />);
    // The owner's echo of the text leaves the box's children alone: rewriting them redoes the box.
    expect(box().defaultValue).toBe('');
    view.rerender(<Box value="reposto" onText={onText} />);
    expect(box().value).toBe('reposto');

    fireEvent.change(box(), { target: { value: 'reposto e mais' } });
    view.unmount();
    expect(onText.mock.calls).toEqual([['olá'], ['reposto e mais']]);
  });
});
