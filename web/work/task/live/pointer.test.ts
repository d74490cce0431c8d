import { describe, expect, it } from 'vitest';
import { buttonOf, clicksOf, framePoint, touchEnd, touchMove, touchStart } from './pointer';

// The frame shown at 640 × 400 from (100, 50).
const box = { left: 100, top: 50, width: 640, height: 400 };

describe('framePoint', () => {
  it.each([
    ['the top-left corner', 100, 50, { x: 0, y: 0 }],
    ['the middle', 420, 250, { x: 0.5, y: 0.5 }],
    ['a point rounded to 4 decimals', 101, 51, { x: 0.0016, y: 0.0025 }],
    ['the bottom-right corner', 740, 450, { x: 1, y: 1 }],
    ['left of the image', 99, 250, null],
    ['below the image', 420, 451, null],
  ])('%s', (_name, x, y, point) => {
    expect(framePoint(x, y, box)).toEqual(point);
  });

  it('gives nothing for a box without size', () => {
    expect(framePoint(0, 0, { left: 0, top: 0, width: 0, height: 0 })).toBeNull();
  });

  it('names buttons and bounds the click count', () => {
    expect([0, 1, 2, 3].map(buttonOf)).toEqual(['esquerdo', 'meio', 'direito', 'esquerdo']);
    expect([undefined, 0, 1, 2, 3, 7].map(clicksOf)).toEqual([1, 1, 1, 2, 3, 3]);
  });
});

describe('touch', () => {
  const start = touchStart({ x: 0.5, y: 0.5 }, 420, 250);

  it('taps as a left click at the start point', () => {
    const small = touchMove(start, 423, 254, box, null);
    expect(small.event).toBeNull();
    expect(touchEnd(small.track)).toEqual({ t: 'rato', acao: 'clique', x: 0.5, y: 0.5, botao: 'esquerdo', cliques: 1 });
  });

  it('scrolls by the drag in the page viewport, the other way round, then follows every move', () => {
    // 640 px shown for a viewport of 1280 × 800: each displayed pixel is two of the page's.
    const first = touchMove(start, 420, 230, box, { vw: 1280, vh: 800 });
    expect(first.event).toEqual({ t: 'roda', x: 0.5, y: 0.5, dx: 0, dy: 40 });
    const second = touchMove(first.track, 418, 227, box, { vw: 1920, vh: 1200 });
    expect(second.event).toEqual({ t: 'roda', x: 0.5, y: 0.5, dx: 6, dy: 9 });
    expect(touchEnd(second.track)).toBeNull();
  });

  it('takes 1280 × 800 for a frame that does not say its viewport', () => {
    expect(touchMove(start, 430, 250, { ...box, width: 320, height: 200 }, { vw: undefined }).event).toMatchObject({ dx: -40, dy: 0 });
  });
});
