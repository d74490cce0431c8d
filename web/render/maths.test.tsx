import { act, render } from '@testing-library/react';
import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it, vi } from 'vitest';
import { htmlToElements } from './highlight';
import { lazySlot, useLazySlot } from '../app/ui/lazy-slot';
import { formulasAtOnce } from './bounds';
import { commonKatexFaces, katexImporter, loadKatex, renderMath, type KatexModule } from './maths';
import { MarkdownView } from './MarkdownView';
import { MathView } from './MathView';
import { WorkLaterContext } from './streaming-context';

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

// Every formula typeset or read back from the typesetter's cache, by its TeX.
const typeset = vi.hoisted(() => [] as string[]);
vi.mock('./maths', async (importOriginal) => {
  const real = await importOriginal<typeof import('./maths')>();
  return {
    ...real,
    renderMath: (...args: Parameters<typeof real.renderMath>) => {
      typeset.push(args[1]);
      return real.renderMath(...args);
    },
  };
});

const fakeKatex: KatexModule = { renderToString: (tex) => `<b>${tex}</b>` };

describe('lazy loading', () => {
  it('loads KaTeX and then copy-tex once for any number of formulas', async () => {
    const katex = deferred<KatexModule>();
    const importKatex = vi.fn(() => katex.promise);
    const importCopyTex = vi.fn(async () => ({}));
    const faces = deferred<unknown>();
    const loadFaces = vi.fn(() => faces.promise);
    const slot = lazySlot(katexImporter(importKatex, importCopyTex, loadFaces));
    const first = slot.load();
    const second = slot.load();
    expect(importCopyTex).not.toHaveBeenCalled();
    katex.resolve(fakeKatex);
    // The module counts as loaded only once its common faces have arrived.
    await act(async () => {});
    expect(loadFaces).toHaveBeenCalledWith(commonKatexFaces);
    expect(slot.current()).toBeNull();
    faces.resolve(undefined);
    expect(await first).toBe(fakeKatex);
    expect(await second).toBe(fakeKatex);
    expect(await slot.load()).toBe(fakeKatex);
    expect(importKatex).toHaveBeenCalledTimes(1);
    expect(importCopyTex).toHaveBeenCalledTimes(1);
    expect(loadFaces).toHaveBeenCalledTimes(1);
  });

  it('ignores a failed copy extension or face, and forgets a failed KaTeX load so the next formula tries again', async () => {
    const importKatex = vi.fn().mockRejectedValueOnce(new Error('Unable to preload CSS')).mockResolvedValue(fakeKatex);
    const slot = lazySlot(
      katexImporter(importKatex, () => Promise.reject(new Error('no copy')), () => Promise.reject(new Error('no font'))),
    );

    function Formula() {
      const katex = useLazySlot(slot);
      return <span>{katex ? 'typeset' : 'raw'}</span>;
    }
    const first = render(<Formula />);
    await act(async () => {});
    expect(first.container.textContent).toBe('raw');
    expect(importKatex).toHaveBeenCalledTimes(1);

    const second = render(<Formula />);
    await act(async () => {});
    expect(importKatex).toHaveBeenCalledTimes(2);
    expect(first.container.textContent).toBe('typeset');
    expect(second.container.textContent).toBe('typeset');
  });
});

describe('MathView', () => {
  it('shows raw TeX until KaTeX arrives, then typesets without any other event', async () => {
    const { container } = render(
      <>
        <MathView tex="x^2" />
        <MathView tex="\binom{n}{k}" bloco />
        <MathView tex="y" bloco aEscrever />
      </>,
    );
    expect([...container.querySelectorAll('.vb-math-cru')].map((c) => c.textContent)).toEqual(['x^2', '\\binom{n}{k}', 'y']);
    await act(() => loadKatex());
    expect(container.querySelectorAll('.katex')).toHaveLength(2);
    // Still being written: the source stays raw even with KaTeX loaded.
    expect(container.querySelector('.vb-math-cru')?.textContent).toBe('y');
    // \binom is a C with a left superscript and a subscript.
    const binom = container.querySelector('.vb-math-bloco annotation')?.textContent;
    expect(binom).toBe('\\binom{n}{k}');
    const mathml = container.querySelector('.vb-math-bloco math')?.innerHTML ?? '';
    expect(mathml).toMatch(/<msup>.*<mi>n<\/mi><\/msup>.*<msub><mi>C<\/mi><mi>k<\/mi><\/msub>/s);
  });

  it('while a reply streams, typesets a new formula in a task after its frame, and a known one at once', async () => {
    await loadKatex();
    const view = (tex: string, bloco: boolean) => (
      <WorkLaterContext.Provider value>
        <MathView tex={tex} bloco={bloco} />
      </WorkLaterContext.Provider>
    );
    for (const bloco of [true, false]) {
      const { container, rerender } = render(view(`\\sqrt{${bloco}}`, bloco));
      expect(container.querySelector('.vb-math-cru')?.textContent).toBe(`\\sqrt{${bloco}}`);
      await act(() => new Promise((done) => setTimeout(done, 0)));
      expect(container.querySelector('.vb-math-cru')).toBeNull();
      expect(container.querySelector('annotation')?.textContent).toBe(`\\sqrt{${bloco}}`);
      // Shown again (the row of the stored reply, another frame): no moment as source.
      rerender(<>{view(`\\sqrt{${bloco}}`, bloco)}</>);
      expect(container.querySelector('.vb-math-cru')).toBeNull();
    }
  });

  it('renders no formula again when the stream of a long reply ends', async () => {
    await loadKatex();
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    // Seventy blocks: two groups settle while the reply streams, and a last one is left open.
    const reply = Array.from({ length: 35 }, (_, i) => `P${i}, $x_{${i}}$:\n\n$$\\frac{${i}}{2}$$`).join('\n\n');
    const view = render(<MarkdownView text="" streaming />);
    let text = '';
    for (const piece of reply.match(/\S+\s*/g)!) {
      text += piece;
      view.rerender(<MarkdownView text={text} streaming />);
      // The task after each piece, on the test's clock.
      act(() => vi.runOnlyPendingTimers());
    }
    typeset.length = 0;
    view.rerender(<MarkdownView text={text} streaming={false} />);
    expect(typeset).toEqual([]);
    expect(view.container.querySelectorAll('.katex')).toHaveLength(70);
    expect(view.container.querySelector('.vb-math-cru')).toBeNull();
  });

  // Typesetting 1,200 formulas takes seconds when the test files run side by side.
  it('puts a bounded number of a reply\'s formulas in place in one task, and the rest in the tasks after', async () => {
    await loadKatex();
    // The tasks run on the test's clock: real ones, on a busy machine, each wait far longer.
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const many = formulasAtOnce * 3;
    const reply = (from: number) => Array.from({ length: many }, (_, i) => `Seja $y_{${from + i}}$.`).join('\n');
    const typesetCount = (root: Element) => root.querySelectorAll('.katex').length;
    for (const streaming of [false, true]) {
      // New formulas while a reply streams wait for the queue; known ones, and those of a reply
      // shown whole, are put in place at once up to the bound.
      const first = render(<MarkdownView text={reply(streaming ? 20_000 : 10_000)} streaming={streaming} />);
      expect(typesetCount(first.container)).toBe(streaming ? 0 : formulasAtOnce);
      const second = render(<MarkdownView text={reply(0)} />);
      expect(typesetCount(second.container)).toBe(formulasAtOnce);
      // Each task after the first puts a slice in place, until none is left as source.
      for (let slice = 0; slice < 1000 && typesetCount(first.container) + typesetCount(second.container) < 2 * many; slice++) {
        act(() => vi.runOnlyPendingTimers());
      }
      for (const { container } of [first, second]) {
        expect(typesetCount(container)).toBe(many);
        expect(container.querySelector('.vb-math-cru')).toBeNull();
      }
      first.unmount();
      second.unmount();
    }
  }, 60_000);

  it('draws invalid TeX in the error colour instead of failing', async () => {
    const katex = (await loadKatex()) as KatexModule;
    expect(renderMath(katex, '\\frac{', false)).toContain('var(--destructive)');
    expect(renderToStaticMarkup(<MathView tex="\notacommand" />)).toContain('katex');
  });

  it('caches 500 formulas and drops the one stored first', () => {
    const renderToString = vi.fn((tex: string) => tex);
    const katex = { renderToString };
    renderMath(katex, 'primeira', false);
    renderMath(katex, 'primeira', false);
    expect(renderToString).toHaveBeenCalledTimes(1);
    for (let i = 0; i < 499; i++) renderMath(katex, `f${i}`, false);
    renderMath(katex, 'primeira', false);
    expect(renderToString).toHaveBeenCalledTimes(500);
    renderMath(katex, 'outra', false);
    renderMath(katex, 'primeira', false);
    expect(renderToString).toHaveBeenCalledTimes(502);
    // A formula that throws is cached as null and shown raw.
    const failing = { renderToString: vi.fn(() => { throw new Error('x'); }) };
    expect(renderMath(failing, 'z', true)).toBeNull();
    expect(renderMath(failing, 'z', true)).toBeNull();
    expect(failing.renderToString).toHaveBeenCalledTimes(1);
  });
});

describe('htmlToElements', () => {
  const markup = (html: string) => renderToStaticMarkup(<code>{htmlToElements(html)}</code>);
  it.each([
    ['a &amp;lt; b', '<code>a &amp;lt; b</code>'],
    ['<span class="hljs-tag">&lt;script&gt;</span>', '<code><span class="hljs-tag">&lt;script&gt;</span></code>'],
    ['<b onclick="x">t</b>', '<code>&lt;b onclick=&quot;x&quot;&gt;t&lt;/b&gt;</code>'],
    ['<span class="a"><span class="b">x</span>', '<code><span class="a"><span class="b">x</span></span></code>'],
    ['x</span>y', '<code>xy</code>'],
    ['&#x27;&#39;&quot;&nbsp;', '<code>&#x27;&#x27;&quot;&amp;nbsp;</code>'],
  ])('%j', (html, expected) => {
    expect(markup(html)).toBe(expected);
  });
});
