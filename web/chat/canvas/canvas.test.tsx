import { EditorView } from '@codemirror/view';
import { act, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { useState } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { PlatformProvider, TransportProvider } from '../../app/providers';
import { titleFromText } from '../../render/canvas-title';
import { FakeService, FakeTransport, jsonResponse } from '../../test/fake-service';
import { canvasDocFromText, downloadName, previewDocument, type CanvasDocument } from './canvas-document';
import { CanvasPanel } from './CanvasPanel';
import { CodeLines, widestRow } from './CodeLines';
// The long-document editor's chunk, loaded with this file: loading it inside a test would count
// the import of the whole editor, which a busy machine stretches to many seconds, against its limit.
import './LargeTextEditor';
import { StyleModule } from 'style-mod';
import { usePageAddress } from './use-page-address';

describe('canvasDocFromText', () => {
  const code = 'x = 1\nprint(x)\n'.repeat(3);
  it.each([
    ['one python fence', '```python\n' + code + '```', { kind: 'code', language: 'python', versions: [code.slice(0, -1)] }],
    ['a fence without a language', '\n```\nabcdefghijklmnop\n```\n', { kind: 'code', language: 'text', versions: ['abcdefghijklmnop'] }],
    ['a line of text before the fence', 'Aqui está:\n```python\n' + code.repeat(50) + '```', { kind: 'markdown' }],
    ['two fences', '```js\na\n```\n\n```js\nb\n```', { kind: 'markdown' }],
    ['plain text, trimmed', '  # Notas\ntexto  ', { kind: 'markdown', versions: ['# Notas\ntexto'] }],
  ])('%s', (_case, text, expected) => {
    expect(canvasDocFromText(3, text, 'T')).toMatchObject({ id: 3, title: 'T', current: 0, ...expected });
  });

  it('needs the code to be more than 60 % of the text, blanks around included', () => {
    // Fences and language take 13 characters, the code 30 (with its line break): with 7 blanks
    // after it the text is 50 long and the code exactly 60 % of it.
    const fenced = '```python\n' + 'x'.repeat(29) + '\n```';
    expect(canvasDocFromText(1, fenced + ' '.repeat(6), 'T').kind).toBe('code');
    expect(canvasDocFromText(1, fenced + ' '.repeat(7), 'T').kind).toBe('markdown');
  });
});

describe('titles, previews and file names', () => {
  it.each([
    ['texto\n## Plano de viagem\nmais', 'Plano de viagem'],
    ['#### Fundo\n', 'Fundo'],
    ['\n\n> `citação` inicial', 'citação` inicial'],
    ['# ' + 'a'.repeat(80), 'a'.repeat(60)],
    ['---\n', 'Documento'],
  ])('titleFromText(%j) is %j', (text, title) => {
    expect(titleFromText(text)).toBe(title);
  });

  it.each([
    ['html', '<p>olá</p>', '<p>olá</p>'],
    ['HTM', '<p>x</p>', '<p>x</p>'],
    ['python', 'print(1)', null],
    ['html', '  \n', null],
    ['xml', '<root/>', null],
  ])('previewDocument(%s, %j)', (language, text, page) => {
    expect(previewDocument(language, text)).toBe(page);
  });

  it('wraps SVG, also inside XML, in a page that centres it', () => {
    for (const [language, text] of [['SVG', '<svg/>'], ['xml', '<?xml?><SVG\nviewBox="0 0 1 1"/>']]) {
      const page = previewDocument(language, text);
      expect(page).toMatch(/^<!doctype html><meta charset="utf-8"><style>/);
      expect(page?.endsWith(text)).toBe(true);
    }
  });

  it.each([
    ['Relatório: vendas/2024', { kind: 'markdown' }, 'Relatório vendas2024.md'],
    ['???', { kind: 'markdown' }, 'canvas.md'],
    ['', { kind: 'code', language: 'python' }, 'canvas.py'],
    ['Página 日本 _v-2', { kind: 'code', language: 'bash' }, 'Página 日本 _v-2.sh'],
    ['x', { kind: 'code', language: 'haskell' }, 'x.txt'],
    ['y', { kind: 'code', language: 'csharp' }, 'y.cs'],
  ] as const)('%j downloads as %j', (title, doc, name) => {
    expect(downloadName(title, doc)).toBe(name);
  });
});

describe('usePageAddress', () => {
  it('gives a long page whole through an address made a slice per task, released when replaced or dropped', async () => {
    vi.useFakeTimers();
    const blobs: Blob[] = [];
    vi.spyOn(URL, 'createObjectURL').mockImplementation((blob) => `blob:vebochat://localhost/${blobs.push(blob as Blob)}`);
    const revoked = vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {});
    // A character outside the basic plane across the first slice's end must come out whole.
    const long = 'a'.repeat(64 * 1024 - 1) + '😀' + '<p>fim</p>'.repeat(10_000);
    const { result, rerender, unmount } = renderHook(({ page }) => usePageAddress(page), { initialProps: { page: long } });
    expect(result.current).toBeNull();
    await act(async () => vi.runAllTimers());
    expect(result.current).toBe('blob:vebochat://localhost/1');
    expect(blobs[0].type).toBe('text/html;charset=utf-8');
    expect(await blobs[0].text()).toBe(long);

    // The loaded page stays in the frame until the next one has its address; a short page has it at once.
    rerender({ page: long + '!' });
    expect(result.current).toBe('blob:vebochat://localhost/1');
    expect(revoked.mock.calls).toEqual([['blob:vebochat://localhost/1']]);
    rerender({ page: '<p>curta</p>' });
    expect(result.current).toBe('blob:vebochat://localhost/2');
    expect(await blobs[1].text()).toBe('<p>curta</p>');
    await act(async () => vi.runAllTimers());
    expect(blobs).toHaveLength(2);
    unmount();
    expect(revoked.mock.calls).toEqual([['blob:vebochat://localhost/1'], ['blob:vebochat://localhost/2']]);
    vi.useRealTimers();
  });
});

function Host({ initial, service }: { initial: CanvasDocument; service: FakeService }) {
  const [doc, setDoc] = useState<CanvasDocument | null>(initial);
  return (
    <TransportProvider transport={new FakeTransport(service)}>
      <PlatformProvider adapter={{ navigate: vi.fn(), replaceUrl: vi.fn(), copyText: vi.fn(async () => {}) }}>
        {doc && <CanvasPanel doc={doc} onUpdate={setDoc} onClose={() => setDoc(null)} />}
        <button type="button" onClick={() => setDoc(canvasDocFromText(99, '```html\n' + page + '\n```', 'Outro'))}>
          abrir outro
        </button>
      </PlatformProvider>
    </TransportProvider>
  );
}

// Long enough for the code to make most of the reply.
const page = '<main><h1>Olá</h1><p>Uma página.</p></main>';
const script = 'for i in range(3):\n    print(i)';

// The one button named `name` (its label, else its text). Found by hand: a query by role works out
// the computed style of every element it looks at against every rule of the editor's stylesheet,
// which the DOM double does at great cost on each query, and a busy machine many times over.
function button(name: string): HTMLButtonElement {
  const named = [...document.querySelectorAll('button')].filter((b) => (b.getAttribute('aria-label') ?? b.textContent?.trim()) === name);
  expect(named, `buttons named ${name}`).toHaveLength(1);
  return named[0];
}
const click = (name: string) => fireEvent.click(button(name));
const editor = () => screen.getByLabelText('Editor do canvas') as HTMLTextAreaElement;
const settle = () => act(async () => {});
// Runs, on the test's clock, the tasks a view schedules one after another (each render asking for
// the next slice), until none is left.
function runTasks(): void {
  for (let k = 0; vi.getTimerCount() > 0; k++) {
    if (k === 1000) throw new Error('the view never stops scheduling tasks');
    act(() => vi.runOnlyPendingTimers());
  }
}

describe('CanvasPanel', () => {
  // The editor's stylesheet is left out: the DOM double lays nothing out, yet parses each rule at
  // great cost when the sheet is added, and matches every rule again for each computed style.
  beforeEach(() => {
    vi.spyOn(StyleModule, 'mount').mockImplementation(() => {});
  });

  it('previews HTML in a frame with no permission and no referrer, shows code, and edits', () => {
    render(<Host initial={canvasDocFromText(1, '```html\n' + page + '\n```', 'Página')} service={new FakeService()} />);
    const frame = screen.getByTitle('Pré-visualização de Página');
    expect(frame.getAttribute('sandbox')).toBe('');
    expect(frame.getAttribute('referrerpolicy')).toBe('no-referrer');
    expect(screen.getByText('Sem scripts')).toBeTruthy();
    click('Código');
    expect(frame.closest('.vb-canvas-previa')?.hasAttribute('hidden')).toBe(true);
    expect(screen.queryByText('Sem scripts')).toBeNull();
    expect(document.querySelector('.vb-canvas-md')?.textContent).toContain(page);
    click('Editar');
    expect(editor().value).toBe(page);
    expect(screen.queryByRole('group', { name: 'O que mostrar' })).toBeNull();
  });

  it('keeps versions: a changed text marks itself, is saved as a new version, and an old one drops changes', () => {
    render(<Host initial={canvasDocFromText(1, 'primeiro texto', 'Notas')} service={new FakeService()} />);
    const save = button('Guardar versão');
    expect(save.disabled).toBe(true);
    click('Editar');
    fireEvent.change(editor(), { target: { value: 'segundo texto' } });
    expect(screen.getByTitle('Alterações por guardar')).toBeTruthy();
    click('Guardar versão');
    expect(screen.getByTitle('Versão 2').className).toContain('vb-canvas-ver-on');
    expect(screen.queryByTitle('Alterações por guardar')).toBeNull();
    fireEvent.change(editor(), { target: { value: 'por guardar' } });
    fireEvent.click(screen.getByTitle('Versão 1'));
    expect(editor().value).toBe('primeiro texto');
    expect(screen.getByTitle('Versão 1').className).toContain('vb-canvas-ver-on');
    // An update of the same document keeps the panel's state; another document resets it.
    click('abrir outro');
    expect(screen.queryByLabelText('Editor do canvas')).toBeNull();
    expect((screen.getByLabelText('Título do canvas') as HTMLInputElement).value).toBe('Outro');
    expect(screen.getAllByTitle(/^Versão/)).toHaveLength(1);
  });

  it('creates the library item once and then updates it; a failed creation remembers nothing', async () => {
    let failCreate = true;
    const service = new FakeService()
      .on('POST', '/api/artifacts', () =>
        failCreate ? jsonResponse({ error: 'x' }, { status: 500 }) : jsonResponse({ artifact: { id: 'a1' } }, { status: 201 }),
      )
      .on('PATCH', '/api/artifacts/a1', () => jsonResponse({ artifact: { id: 'a1' } }));
    render(<Host initial={canvasDocFromText(1, '```python\n' + script + '\n```', 'Script')} service={service} />);
    click('Guardar na Biblioteca');
    await settle();
    expect(button('Guardar na Biblioteca').className).not.toContain('vb-canvas-btn-on');
    failCreate = false;
    click('Guardar na Biblioteca');
    await settle();
    fireEvent.change(screen.getByLabelText('Título do canvas'), { target: { value: 'Script 2' } });
    click('Atualizar na Biblioteca');
    await settle();
    expect(service.requests.map((r) => [r.method, r.path, r.body])).toEqual([
      ['POST', '/api/artifacts', { title: 'Script', kind: 'code', language: 'python', content: script }],
      ['POST', '/api/artifacts', { title: 'Script', kind: 'code', language: 'python', content: script }],
      ['PATCH', '/api/artifacts/a1', { title: 'Script 2', content: script }],
    ]);
    // Another document is saved as a new item.
    click('abrir outro');
    expect(button('Guardar na Biblioteca')).toBeTruthy();
  });

  it('downloads the working text through a temporary address released later', () => {
    vi.useFakeTimers();
    const created = vi.spyOn(URL, 'createObjectURL').mockReturnValue('blob:vebochat://localhost/1');
    const revoked = vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {});
    let clicked: HTMLAnchorElement | null = null;
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked = this;
    });
    render(<Host initial={canvasDocFromText(1, '# Relatório: vendas/2024\n\ntexto', 'Relatório: vendas/2024')} service={new FakeService()} />);
    click('Transferir');
    expect(clicked!.download).toBe('Relatório vendas2024.md');
    expect((created.mock.calls[0][0] as Blob).type).toBe('text/plain;charset=utf-8');
    vi.advanceTimersByTime(29_999);
    expect(revoked).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(revoked).toHaveBeenCalledWith('blob:vebochat://localhost/1');
  });

  it('edits a long document in a view that draws only what is in view, kept while the code shows, handing over the exact text', async () => {
    const long = 'linha de código\n'.repeat(8000);
    const service = new FakeService().on('POST', '/api/artifacts', () => jsonResponse({ artifact: { id: 'a1' } }, { status: 201 }));
    render(<Host initial={canvasDocFromText(1, '```text\n' + long + '```', 'Longo')} service={service} />);
    click('Editar');
    const content = await screen.findByLabelText('Editor do canvas');
    expect(content.tagName).not.toBe('TEXTAREA');
    expect(content.querySelectorAll('.cm-line').length).toBeLessThan(8000);
    expect(content.textContent?.startsWith('linha de código')).toBe(true);
    const view = EditorView.findFromDOM(content)!;
    // After a pause in the typing, joined a slice at a time: the clock is the test's.
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    act(() => view.dispatch({ changes: { from: 16 * 5000, insert: 'meio ' } }));
    expect(screen.queryByTitle('Alterações por guardar')).toBeNull();
    runTasks();
    expect(screen.getByTitle('Alterações por guardar')).toBeTruthy();
    // At once when the editor is left.
    act(() => view.dispatch({ changes: { from: 0, insert: '# ' } }));
    fireEvent.blur(view.contentDOM);
    click('Pré-visualizar');
    click('Guardar na Biblioteca');
    await settle();
    const expected = '# ' + long.slice(0, 16 * 5000) + 'meio ' + long.slice(16 * 5000, -1);
    expect((service.requests[0].body as { content: string }).content).toBe(expected);
    click('Editar');
    expect(EditorView.findFromDOM(screen.getByLabelText('Editor do canvas'))).toBe(view);
  });
});

describe('CodeLines', () => {
  it('finds the lines a slice at a time and shows those in view, at their place', async () => {
    // About 400 KB: several slices to search, the last line without a line break.
    const text = Array.from({ length: 20_000 }, (_, i) => `linha ${i} ` + 'x'.repeat(i % 30)).join('\n');
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const { container } = render(<CodeLines text={text} />);
    const box = screen.getByRole('region', { name: 'Código' });
    const body = container.querySelector('pre')!;
    const code = container.querySelector('code')!;
    expect(code.textContent?.startsWith('linha 0 \nlinha 1 x\n')).toBe(true);
    runTasks();
    expect(body.style.height).toBe(`${20_000 * 20}px`);
    // 800 px of view, with 30 lines around it.
    act(() => {
      box.scrollTop = 10_000 * 20;
      fireEvent.scroll(box);
    });
    const lines = code.textContent!.split('\n');
    expect(lines[0]).toBe('linha 9970 ' + 'x'.repeat(9970 % 30));
    expect(lines).toHaveLength(100);
    expect(code.style.transform).toBe(`translateY(${9970 * 20}px)`);
    act(() => {
      box.scrollTop = 20_000 * 20;
      fireEvent.scroll(box);
    });
    expect(code.textContent!.endsWith('linha 19999 ' + 'x'.repeat(19999 % 30))).toBe(true);
  });

  it('shows a line of megabytes in rows, never laying out more than a screen of them', async () => {
    const line = Array.from({ length: 250_000 }, (_, i) => `<r${i % 10}/>`).join('');
    const text = `${'a'.repeat(widestRow)}\n${line}\nfim`;
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const { container } = render(<CodeLines text={text} />);
    const rows = Math.ceil(line.length / widestRow);
    runTasks();
    expect(container.querySelector('pre')!.style.height).toBe(`${(2 + rows) * 20}px`);
    const shown = container.querySelector('code')!.textContent!.split('\n');
    expect(shown.slice(0, 3)).toEqual(['a'.repeat(widestRow), line.slice(0, widestRow), line.slice(widestRow, 2 * widestRow)]);
    expect(Math.max(...shown.map((row) => row.length))).toBe(widestRow);
    expect(shown.length).toBeLessThan(100);
  });
});
