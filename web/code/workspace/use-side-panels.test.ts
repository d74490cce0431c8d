import { act, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { useSidePanels, type SidePanel } from './use-side-panels';

// The hook over a body of the given width, with the review opened first and VeboWork after it.
function bothOpened(width: number) {
  const body = document.createElement('div');
  Object.defineProperty(body, 'clientWidth', { value: width });
  const hook = renderHook(() => useSidePanels(() => {}));
  act(() => hook.result.current.bodyRef(body));
  act(() => hook.result.current.show('review'));
  act(() => hook.result.current.show('work'));
  const seen = () => (['review', 'work'] as SidePanel[]).filter((panel) => hook.result.current.shown(panel));
  return { hook, seen };
}

describe('the side panels beside the thread', () => {
  it.each([
    { width: 1200, shown: ['review', 'work'], over: false },
    { width: 868, shown: ['work'], over: false },
    { width: 488, shown: ['work'], over: true },
  ])('at a body $width px wide shows $shown', ({ width, shown, over }) => {
    const { hook, seen } = bothOpened(width);
    expect(seen()).toEqual(shown);
    expect(hook.result.current.over).toBe(over);
  });

  it('brings a folded panel to the front by its toggle, and unfolds the other when the front one closes', () => {
    const { hook, seen } = bothOpened(868);
    expect(hook.result.current.open('review')).toBe(true);
    act(() => hook.result.current.toggle('review'));
    expect(seen()).toEqual(['review']);
    act(() => hook.result.current.toggle('review'));
    expect(seen()).toEqual(['work']);
    act(() => hook.result.current.close('work'));
    expect(seen()).toEqual([]);
  });
});
