import { act, render } from '@testing-library/react';
import { useRef } from 'react';
import { describe, expect, it } from 'vitest';
import { useWorkAfterFrame } from './after-frame';

describe('work after the frame', () => {
  it('puts its result in place within the task that did the work', async () => {
    // What the page shows right after the work's task, before any other task could render it.
    let seenAfterTask = '';
    function Later() {
      const done = useRef(false);
      useWorkAfterFrame(done.current ? null : 'work', () => {
        done.current = true;
        queueMicrotask(() => (seenAfterTask = document.body.textContent ?? ''));
      });
      return <span>{done.current ? 'pronto' : 'fonte'}</span>;
    }
    const { container } = render(<Later />);
    expect(container.textContent).toBe('fonte');
    await act(() => new Promise((done) => setTimeout(done, 0)));
    expect(seenAfterTask).toBe('pronto');
    expect(container.textContent).toBe('pronto');
  });
});
