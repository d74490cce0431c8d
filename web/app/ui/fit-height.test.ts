import type { FocusEvent } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fitHeight, isInsertion, pinHeightWhileFocused } from './fit-height';

describe('isInsertion', () => {
  it.each([
    ['', 'abc', true],
    ['abc', 'abcd', true],
    ['abc', 'xabc', true],
    ['abc', 'abXYc', true],
    ['abc', 'abc', true],
    ['abc', 'ab', false],
    ['abc', 'abd', false],
    ['a\nb', 'ab', false],
    ['abc', 'xbcd', false],
  ])('%j → %j: %s', (before, text, expected) => {
    expect(isInsertion(before, text)).toBe(expected);
  });
});

// A layout of ten characters a line, 20 px each: what the engine would answer for a box.
describe('fitHeight', () => {
  const lineHeight = 20;
  const needed = (value: string) => Math.max(1, Math.ceil(value.length / 10)) * lineHeight;
  let area: HTMLTextAreaElement;
  const writes: string[] = [];

  beforeEach(() => {
    writes.length = 0;
    area = document.createElement('textarea');
    document.body.append(area);
    Object.defineProperty(HTMLTextAreaElement.prototype, 'scrollHeight', {
      configurable: true,
      get(this: HTMLTextAreaElement) {
        return Math.max(needed(this.value), parseInt(this.style.height) || lineHeight);
      },
    });
    Object.defineProperty(HTMLTextAreaElement.prototype, 'clientHeight', {
      configurable: true,
      get(this: HTMLTextAreaElement) {
        return parseInt(this.style.height) || lineHeight;
      },
    });
    // The height the engine gives a box without one of its own: its one row.
    const realComputed = window.getComputedStyle.bind(window);
    vi.spyOn(window, 'getComputedStyle').mockImplementation((element) =>
      element === area ? ({ height: area.style.height || `${lineHeight}px` } as CSSStyleDeclaration) : realComputed(element),
    );
    // Every height written, in order.
    const style = area.style;
    let height: PropertyDescriptor | undefined;
    for (let o: object | null = style; o && !height; o = Object.getPrototypeOf(o)) height = Object.getOwnPropertyDescriptor(o, 'height');
    Object.defineProperty(style, 'height', {
      configurable: true,
      get: () => height!.get!.call(style),
      set: (value: string) => {
        writes.push(value);
        height!.set!.call(style, value);
      },
    });
  });
  afterEach(() => {
    vi.restoreAllMocks();
    area.remove();
    document.body.replaceChildren();
  });

  const type = (before: string, text: string) => {
    area.value = text;
    fitHeight(area, before, text, 60);
  };

  it('fixes the height at the first key, writes it again only when the lines change, grows to the limit, shrinks on a hidden copy, and never collapses the box', () => {
    let text = '';
    for (let k = 0; k < 45; k++) type(text, (text += 'a'));
    expect(area.style.height).toBe('60px');
    expect(area.style.overflowY).toBe('auto');
    // The first is the box's own one row, fixed so that a key lays out the box alone.
    expect(writes).toEqual(['20px', '40px', '60px']);

    type(text, text.slice(0, 15));
    expect(area.style.height).toBe('40px');
    expect(area.style.overflowY).toBe('hidden');
    type(text.slice(0, 15), '');
    expect(writes).toEqual(['20px', '40px', '60px', '40px', '20px']);
    // The copy stays out of sight and out of reach.
    const copy = document.querySelector<HTMLTextAreaElement>('[data-fit-height-copy]')!;
    expect([copy.getAttribute('aria-hidden'), copy.tabIndex, copy.style.visibility]).toEqual(['true', -1, 'hidden']);
  });

  it('leaves an untouched empty box alone', () => {
    type('', '');
    expect(area.getAttribute('style')).toBeNull();
  });
});

// A box of three rows, 60 px at the page's text size, as the engine would lay it out.
describe('pinHeightWhileFocused', () => {
  afterEach(() => {
    vi.restoreAllMocks();
    document.body.replaceChildren();
  });

  function box(): HTMLTextAreaElement {
    const area = document.createElement('textarea');
    area.addEventListener('focus', (event) => pinHeightWhileFocused.onFocus(event as unknown as FocusEvent<HTMLTextAreaElement>));
    area.addEventListener('blur', (event) => pinHeightWhileFocused.onBlur(event as unknown as FocusEvent<HTMLTextAreaElement>));
    document.body.append(area);
    const realComputed = window.getComputedStyle.bind(window);
    vi.spyOn(window, 'getComputedStyle').mockImplementation((element) =>
      element === area ? ({ height: area.style.height || '60px' } as CSSStyleDeclaration) : realComputed(element),
    );
    return area;
  }

  it('fixes the height while the box holds the focus, and leaves a height the user dragged it to', () => {
    const area = box();
    area.focus();
    expect(area.style.height).toBe('60px');
    area.value = 'linha\n'.repeat(20);
    area.dispatchEvent(new Event('input'));
    expect(area.style.height).toBe('60px');
    area.blur();
    expect(area.style.height).toBe('');

    area.focus();
    area.style.height = '140px';
    area.blur();
    expect(area.style.height).toBe('140px');
    // A dragged box is its own height already: the focus writes nothing over it.
    area.focus();
    expect(area.style.height).toBe('140px');
  });
});
