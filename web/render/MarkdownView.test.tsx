import { act, render } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { loadHighlighter } from './highlight';
import { MarkdownView } from './MarkdownView';
import { httpsAddresses, safeHref } from './safe-href';

// Every text the blocks render inline (not the nested calls of emphasis and links).
const inlineTexts = vi.hoisted(() => [] as string[]);
vi.mock('./inline', async (importOriginal) => {
  const real = await importOriginal<typeof import('./inline')>();
  return {
    ...real,
    renderInline: (text: string, depth?: number) => {
      inlineTexts.push(text);
      return real.renderInline(text, depth);
    },
  };
});

function html(text: string, streaming = false): string {
  return render(<MarkdownView text={text} streaming={streaming} />).container.innerHTML;
}

const raw = (tex: string, bloco = false) =>
  `<span class="vb-math${bloco ? ' vb-math-bloco' : ''}"><code class="vb-math-cru">${tex}</code></span>`;

describe('MarkdownView blocks', () => {
  it.each([
    ['# Título', '<h3 class="vb-heading">Título</h3>'],
    ['####### x', '<p class="vb-paragraph">####### x</p>'],
    ['#x', '<p class="vb-paragraph">#x</p>'],
    ['## C#', '<h4 class="vb-heading">C</h4>'],
    ['#### a ##  ', '<h6 class="vb-heading">a</h6>'],
    ['linha 1\nlinha 2', '<p class="vb-paragraph">linha 1<br>linha 2</p>'],
    ['---', '<hr class="vb-hr">'],
    ['> a\n>> b', '<blockquote class="vb-quote">a<br>&gt; b</blockquote>'],
    [
      '- a\n  continua\n- [x] feito\n- [ ] por fazer',
      '<ul class="vb-list"><li>a continua</li><li class="vb-task" data-feito="true"><span class="vb-task-box" aria-hidden="true"></span>feito</li>' +
        '<li class="vb-task" data-feito="false"><span class="vb-task-box" aria-hidden="true"></span>por fazer</li></ul>',
    ],
    ['- a\n1. b', '<ul class="vb-list"><li>a</li></ul><ol class="vb-list vb-list-ol" start="1"><li>b</li></ol>'],
    ['3. c\n4. d', '<ol class="vb-list vb-list-ol" start="3"><li>c</li><li>d</li></ol>'],
    ['- a\n  - b\n- c', '<ul class="vb-list"><li>a<ul class="vb-list"><li>b</li></ul></li><li>c</li></ul>'],
    ['- a\n - b', '<ul class="vb-list"><li>a</li><li>b</li></ul>'],
    ['- a\n\t- b', '<ul class="vb-list"><li>a<ul class="vb-list"><li>b</li></ul></li></ul>'],
    ['$$\n x \n$$', raw('x', true)],
    ['\\[\na^2\n\\]', raw('a^2', true)],
    ['$$ x $$ fim', `<p class="vb-paragraph">${raw('x', true)} fim</p>`],
    ['$$\nx\n\ny$$', `<p class="vb-paragraph">$$<br>x</p><p class="vb-paragraph">y$$</p>`],
  ])('%j', (text, expected) => {
    expect(html(text)).toBe(expected);
  });

  it('keeps display maths open while it streams, and turns it into text when the stream ends without it', () => {
    expect(html('$$\nx^2', true)).toBe(raw('x^2', true));
    expect(html('$$\nx^2', false)).toBe('<p class="vb-paragraph">$$<br>x^2</p>');
  });

  it('reads tables with alignment, escapes and the stacked form', () => {
    const { container } = render(<MarkdownView text={'| a | **b** |\n|---|:--:|\n| 1 | x \\| y |\n| 3 |'} />);
    expect(container.querySelectorAll('thead th')).toHaveLength(2);
    const cells = [...container.querySelectorAll('tbody td')] as HTMLElement[];
    expect(cells.map((td) => [td.textContent, td.style.textAlign, td.dataset.rotulo])).toEqual([
      ['1', '', 'a'],
      ['x | y', 'center', 'b'],
      ['3', '', 'a'],
    ]);
    const wrap = container.querySelector('.vb-table-wrap') as HTMLElement;
    expect(wrap.getAttribute('role')).toBe('region');
    expect(wrap.hasAttribute('data-empilha')).toBe(false);

    const noHeader = render(<MarkdownView text={'| a | b |\n|-|:-:|'} />).container;
    expect(noHeader.querySelector('thead')).toBeNull();
    expect(noHeader.querySelectorAll('tbody tr')).toHaveLength(2);

    const four = render(<MarkdownView text={'|a|b|c|d|\n|--|--|--|--|\n|1|2|3|4|'} />).container;
    expect(four.querySelector('.vb-table-wrap')?.hasAttribute('data-empilha')).toBe(true);
    const long = render(<MarkdownView text={`|a|b|\n|--|--|\n|1|${'x'.repeat(61)}|`} />).container;
    expect(long.querySelector('.vb-table-wrap')?.hasAttribute('data-empilha')).toBe(true);
  });

  it('gives stacked cells the plain text of their header', () => {
    const { container } = render(
      <MarkdownView text={'| `cod` | *em* | [l](/x) | $t$ | snake_case |\n|--|--|--|--|--|\n|1|2|3|4|5|'} />,
    );
    const labels = [...container.querySelectorAll('td')].map((td) => (td as HTMLElement).dataset.rotulo);
    expect(labels).toEqual(['cod', 'em', 'l', 't', 'snake_case']);
  });

  it('hands a generative fence to the block, whatever the letter case, and other fences to the code block', () => {
    const { container } = render(<MarkdownView text={'```VEBO-UI\n{"type":"list","items":["a"]}\n```\n```python x\nprint(1)\n```'} />);
    const labels = [...container.querySelectorAll('.vb-codeblock-lang')].map((el) => el.textContent);
    expect(labels).toEqual(['python x']);
    expect(container.querySelector('section.vb-ui-list')?.textContent).toBe('a');
    expect(render(<MarkdownView text={'```\nx'} />).container.querySelector('.vb-codeblock-lang')?.textContent).toBe('texto');
  });
});

describe('MarkdownView while a reply streams', () => {
  it('renders each settled block once: not again for later pieces, nor when the stream ends', () => {
    const paragraphs = Array.from({ length: 40 }, (_, i) => `P${i} **b** [l](/p${i}).`);
    const reply = `${paragraphs.join('\n\n')}\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nFim.`;
    const pieces = reply.match(/\S+\s*/g)!;
    const view = render(<MarkdownView text="" streaming />);
    let text = '';
    for (const piece of pieces) {
      text += piece;
      view.rerender(<MarkdownView text={text} streaming />);
    }
    view.rerender(<MarkdownView text={text} streaming={false} />);
    const times = (line: string) => inlineTexts.filter((rendered) => rendered === line).length;
    expect(paragraphs.map(times)).toEqual(paragraphs.map(() => 1));
    expect(view.container.querySelectorAll('p.vb-paragraph')).toHaveLength(41);
    expect(view.container.innerHTML).toBe(html(text));
  });
});

describe('MarkdownView inline', () => {
  const para = (inner: string) => `<p class="vb-paragraph">${inner}</p>`;
  it.each([
    ['**a** b', '<strong>a</strong> b'],
    ['** a**', '** a**'],
    ['***a***', '<strong><em>a</em></strong>'],
    ['__a__ e x__y__', '<strong>a</strong> e x__y__'],
    ['snake_case_name', 'snake_case_name'],
    ['2*3*4', '2<em>3</em>4'],
    ['~~fim~~', '<del class="vb-del">fim</del>'],
    ['\\*não\\*', '*não*'],
    ['`a*b*`', '<code class="vb-code-inline">a*b*</code>'],
    ['`` `x` ``', '<code class="vb-code-inline">`x`</code>'],
    ['` a `', '<code class="vb-code-inline"> a </code>'],
    ['``x`', '`<code class="vb-code-inline">x</code>'],
    ['`$x$`', '<code class="vb-code-inline">$x$</code>'],
    ['$x^2$', raw('x^2')],
    ['Custa $5 e $10', 'Custa $5 e $10'],
    ['[site](javascript:x)', '<span>site</span>'],
    ['[a](/x "título")', '<a href="/x" target="_blank" rel="noopener noreferrer nofollow" class="vb-link">a</a>'],
    ['[**b**](https://a.example)', '<a href="https://a.example" target="_blank" rel="noopener noreferrer nofollow" class="vb-link"><strong>b</strong></a>'],
    ['[1] e [12]', '<sup class="vb-cita">1</sup> e <sup class="vb-cita">12</sup>'],
    ['a[1] [123] [1](x', 'a[1] [123] [1](x'],
    ['ver https://a.example/a).', 'ver <a href="https://a.example/a" target="_blank" rel="noopener noreferrer nofollow" class="vb-link">https://a.example/a</a>).'],
    ['(https://a.example/a_(b))', '(<a href="https://a.example/a_(b))" target="_blank" rel="noopener noreferrer nofollow" class="vb-link">https://a.example/a_(b))</a>'],
    ['<https://a.example/x>!', '<a href="https://a.example/x" target="_blank" rel="noopener noreferrer nofollow" class="vb-link">https://a.example/x</a>!'],
    ['xhttps://a.example', 'xhttps://a.example'],
    ['*a *b* c*', '<em>a *b</em> c*'],
  ])('%j', (text, expected) => {
    expect(html(text)).toBe(para(expected));
  });

  it('stops parsing emphasis at the fourth level of nesting', () => {
    expect(html('_a **b ~~c *d*~~** e_')).toBe(para('<em>a <strong>b <del class="vb-del">c <em>d</em></del></strong> e</em>'));
    expect(html('_1 **2 ~~3 *4 `5`*~~** x_')).toBe(
      para('<em>1 <strong>2 <del class="vb-del">3 <em>4 `5`</em></del></strong> x</em>'),
    );
  });
});

describe('text is never inserted as markup', () => {
  const attack = '<img src=x onerror="alert(1)"><script>alert(2)</script>';
  it.each([
    ['a paragraph', attack],
    ['a heading', `## ${attack}`],
    ['a list item', `- ${attack}`],
    ['a quote', `> ${attack}`],
    ['a table cell and header', `| ${attack} |\n|---|\n| ${attack} |`],
    ['a link label', `[${attack}](https://a.example)`],
    ['a code span', `\`${attack}\``],
    ['a code block', `\`\`\`html\n${attack}\n\`\`\``],
    ['reasoning', `<think>${attack}</think>fim`],
    ['maths source before typesetting', `$${attack}$`],
  ])('in %s', (_name, text) => {
    const { container } = render(<MarkdownView text={text} />);
    expect(container.querySelector('img, script')).toBeNull();
    expect(container.textContent).toContain('<img src=x');
  });

  it('in highlighted code, where the highlighter output becomes elements again', async () => {
    await loadHighlighter();
    const { container } = render(<MarkdownView text={'```html\n<script>alert("x")</script> a &lt; b\n```'} />);
    const code = container.querySelector('code[data-linguagem="xml"]');
    expect(code).not.toBeNull();
    expect(code?.querySelector('script')).toBeNull();
    expect(code?.textContent).toBe('<script>alert("x")</script> a &lt; b');
    expect(code?.querySelectorAll('span[class^="hljs-"]').length).toBeGreaterThan(0);
  });
});

describe('reasoning section', () => {
  it('renders nothing for the first characters of the opening tag while streaming', () => {
    expect(html('<thi', true)).toBe('');
    expect(html('<thi', false)).toBe('<p class="vb-paragraph">&lt;thi</p>');
  });

  it('shows a live block while streaming, then closes it with its duration and the note', () => {
    const view = render(<MarkdownView text={'<think>a\n\nb'} streaming chave="m-live" />);
    const live = view.container.querySelector('details.vb-think') as HTMLDetailsElement;
    expect(live.classList.contains('is-live')).toBe(true);
    expect(live.open).toBe(true);
    expect(view.container.querySelector('.vb-think-titulo')?.textContent).toBe('A pensar…');
    expect([...view.container.querySelectorAll('.vb-think-par')].map((p) => p.textContent)).toEqual(['a', 'b']);

    view.rerender(<MarkdownView text={'<think>a\n\nb'} streaming={false} chave="m-live" />);
    expect(view.container.querySelector('.vb-think-titulo')?.textContent).toBe('Pensou durante 1 s');
    expect(view.container.querySelector('details.vb-think')?.classList.contains('is-live')).toBe(false);
    expect(view.container.querySelector('.vb-sem-resposta')?.textContent).toBe(
      'A resposta não chegou a ser escrita — o modelo ficou pelo raciocínio. Tenta enviar outra vez.',
    );
  });

  it('shows an empty reasoning as a status line before the answer', () => {
    const { container } = render(<MarkdownView text="<think></think>Olá" />);
    expect(container.querySelector('.vb-think-vazio')?.getAttribute('role')).toBe('status');
    expect(container.querySelector('.vb-think-titulo')?.textContent).toBe('Pensou antes de responder');
    expect(container.querySelector('.vb-paragraph')?.textContent).toBe('Olá');
  });
});

describe('safeHref', () => {
  it.each([
    ['javascript:alert(1)', null],
    ['java\tscript:alert(1)', null],
    [' JavaScript:alert(1)', null],
    ['data:text/html,x', null],
    ['vbscript:x', null],
    ['\u0000\u001f ', null],
    ['HTTPS://a.example/x', 'HTTPS://a.example/x'],
    ['mailto:a@b.example', 'mailto:a@b.example'],
    ['Tel:+351 1', 'Tel:+3511'],
    ['/x', '/x'],
    ['#a', '#a'],
    ['./a', './a'],
    ['../a', '../a'],
    ['a.example/x', 'a.example/x'],
  ])('%j → %j', (address, expected) => {
    expect(safeHref(address)).toBe(expected);
  });

  it('lists the distinct https addresses of a text', () => {
    expect(httpsAddresses('vê https://a.example/x, https://a.example/x e http://b.example')).toEqual(['https://a.example/x']);
  });
});

describe('code highlighting', () => {
  it('highlights a known language once the highlighter arrives, and leaves other code plain', async () => {
    const view = render(<MarkdownView text={'```SH\necho 1\n```\n```text\nx\n```\n```js {1,3}\nlet a\n```'} />);
    await act(() => loadHighlighter());
    const codes = [...view.container.querySelectorAll('pre code')];
    expect(codes.map((code) => code.getAttribute('data-linguagem'))).toEqual(['bash', null, 'javascript']);
  });

  it("while a reply streams, highlights a language's first code after its frame, and the language's later code at once", async () => {
    await loadHighlighter();
    const language = () => view.container.querySelector('pre code')?.getAttribute('data-linguagem');
    const view = render(<MarkdownView text={'```kotlin\nval a = 1\n'} streaming />);
    expect(language()).toBeNull();
    await act(() => new Promise((done) => setTimeout(done, 0)));
    expect(language()).toBe('kotlin');
    view.rerender(<MarkdownView text={'Outra\n\n```kt\nval b = 2\n'} streaming />);
    expect(language()).toBe('kotlin');
  });
});
