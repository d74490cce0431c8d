import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { bytesToBase64 } from '../../../app/base64';
import { PlatformProvider, type PlatformAdapter } from '../../../app/providers';
import { installFakeBridge } from '../../../test/fake-bridge';
import { jpegBlob } from '../../../test/images';
import { normaliseWorkEvent, type WorkEvent } from '../../client/task-records';
import { TaskFiles } from './TaskFiles';
import type { FilesApi } from './use-task-files';

const csv = { id: 'f1', nome: 'a.csv', mime: 'text/csv', tamanho: 2048, tarefa: 't1', url: '/api/work/files/f1' };
const report = {
  id: 'f2',
  nome: 'relatorio.docx',
  mime: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
  tarefa: 't1',
  url: '/api/work/files/f2',
  previa: { pdf: '/api/work/files/f2/preview/pdf', paginas: ['/api/work/files/f2/preview/1', '/api/work/files/f2/preview/2', '/api/work/files/f2/preview/3'] },
};
const photo = (id: string) => ({ id, nome: `${id}.png`, mime: 'image/png', tarefa: 't1', url: `/api/work/files/${id}` });

let made = 0;
const created: Blob[] = [];
beforeEach(() => {
  made = 0;
  created.length = 0;
  URL.createObjectURL = vi.fn((blob: Blob) => {
    created.push(blob);
    return `blob:vebochat://localhost/${++made}`;
  });
  URL.revokeObjectURL = vi.fn();
});
afterEach(() => {
  vi.useRealTimers();
  Reflect.deleteProperty(URL, 'createObjectURL');
  Reflect.deleteProperty(URL, 'revokeObjectURL');
});

function setUp(list: unknown[], overrides: Partial<FilesApi> = {}, events: WorkEvent[] = [], platform?: PlatformAdapter) {
  const api: FilesApi = {
    files: vi.fn(async () => list),
    // Images (photos and page images) are real; other files are their address as text.
    fileBlob: vi.fn(async (url: string) => (/\/preview\/\d+$|\/files\/p\d+$/.test(url) ? jpegBlob() : new Blob([url], { type: url.endsWith('/pdf') ? 'text/html' : 'text/plain' }))),
    saveToLibrary: vi.fn(async () => ({})),
    ...overrides,
  };
  const files = (versao: number) => <TaskFiles api={api} sessionId="s1" tarefa="t1" versao={versao} eventos={events} />;
  const view = (versao: number) => (platform ? <PlatformProvider adapter={platform}>{files(versao)}</PlatformProvider> : files(versao));
  const rendered = render(view(0));
  return { api, rerender: (versao: number) => rendered.rerender(view(versao)) };
}

const settle = () => act(() => vi.advanceTimersByTimeAsync(0));

describe('TaskFiles', () => {
  beforeEach(() => vi.useFakeTimers());

  it('downloads through a temporary link and releases its address 30 s later', async () => {
    const clicked: string[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push(`${this.download} ${this.href} ${this.rel}`);
    });
    setUp([csv]);
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Descarregar a.csv' }));
    await settle();
    expect(clicked).toEqual(['a.csv blob:vebochat://localhost/1 noopener']);
    expect(document.querySelector('a[download]')).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(29_900));
    expect(URL.revokeObjectURL).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(100));
    expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:vebochat://localhost/1');
  });

  it('on the desktop hands a download to the native save, never reading the file in the page', async () => {
    const saveServicePath = vi.fn(async () => true);
    const platform: PlatformAdapter = { navigate: vi.fn(), replaceUrl: vi.fn(), copyText: vi.fn(), saveServicePath };
    const { api } = setUp([csv], {}, [], platform);
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Descarregar a.csv' }));
    await settle();
    expect(saveServicePath).toHaveBeenCalledWith('/api/work/files/f1', 'a.csv');
    expect(api.fileBlob).not.toHaveBeenCalledWith('/api/work/files/f1');
  });

  it('says which download failed', async () => {
    setUp([csv], { fileBlob: vi.fn(async () => Promise.reject(new Error('x'))) });
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Descarregar a.csv' }));
    await settle();
    expect(screen.getByRole('status').textContent).toBe('Não foi possível descarregar a.csv.');
  });

  it('saves a file to the library once, and reports the service’s refusal', async () => {
    const { api } = setUp([csv, { ...report, id: 'f3' }], {
      saveToLibrary: vi.fn(async (id: string) => (id === 'f1' ? {} : Promise.reject(new Error('A Biblioteca está cheia.')))),
    });
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Guardar a.csv na Biblioteca' }));
    await settle();
    expect(api.saveToLibrary).toHaveBeenCalledWith('f1');
    expect(screen.getByRole('button', { name: 'a.csv já está na Biblioteca' })).toHaveProperty('disabled', true);
    expect(screen.getByRole('status').textContent).toBe('a.csv foi guardado na Biblioteca.');
    fireEvent.click(screen.getByRole('button', { name: 'Guardar relatorio.docx na Biblioteca' }));
    await settle();
    expect(screen.getByRole('status').textContent).toBe('A Biblioteca está cheia.');
  });

  it('shows images as a gallery and the rest as a list, keeping the list when a reload fails', async () => {
    const files = vi.fn<() => Promise<unknown[]>>(async () => [photo('p1'), csv, photo('p2')]);
    const events = [normaliseWorkEvent({ seq: 4, tipo: 'ficheiro', em: '', id: 'f9', nome: 'novo.txt', mime: 'text/plain', tarefa: 't1' })!];
    const { rerender } = setUp([], { files }, events);
    await settle();
    expect(screen.getByRole('region', { name: '2 imagens' }).dataset.colunas).toBe('2');
    expect(screen.getByRole('button', { name: 'Ver p1.png em ecrã inteiro' })).toBeTruthy();
    expect(screen.getByText('CSV · 2 KB')).toBeTruthy();
    expect(screen.getByText('novo.txt')).toBeTruthy();
    files.mockRejectedValueOnce(new Error('Avaria.'));
    rerender(1);
    await settle();
    expect(screen.getAllByRole('button', { name: /^Descarregar / }).map((b) => b.getAttribute('aria-label'))).toEqual(['Descarregar a.csv', 'Descarregar novo.txt']);
  });
});

describe('FilePreview', () => {
  beforeEach(() => vi.useFakeTimers());

  // The native side's preview: a PDF of `pages` pages whose images stop after `drawn`.
  const nativePdf = (pages: number, drawn = pages) =>
    installFakeBridge()
      .handle('pdf_fetch', () => null)
      .handle('pdf_page', ({ page }) => ({ pages, image: (page as number) <= drawn ? bytesToBase64(new Uint8Array([page as number])) : null }))
      .handle('pdf_close', () => null);
  const openPdf = async () => {
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Pré-visualizar relatorio.docx' }));
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Ver em PDF' }));
    for (let i = 0; i < 30; i++) await settle();
  };

  it('opens a document on its first page, pages through it and shows its PDF as pages drawn natively', async () => {
    const bridge = nativePdf(2);
    setUp([report]);
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Pré-visualizar relatorio.docx' }));
    await settle();
    expect(screen.getByRole('dialog', { name: 'relatorio.docx' })).toBeTruthy();
    expect(document.activeElement?.textContent).toBe(' Fechar');
    expect(screen.getByAltText('Pré-visualização de relatorio.docx, página 1')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Página 3' }));
    await settle();
    expect(screen.getByAltText('Pré-visualização de relatorio.docx, página 3')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'Ver em PDF' }));
    for (let i = 0; i < 10; i++) await settle();
    // The native side fetches the PDF, which never goes into a frame; its pages come back one at a time as images.
    const [upload] = bridge.callsTo('pdf_fetch');
    expect(upload.path).toBe(report.previa.pdf);
    expect(bridge.callsTo('pdf_page')).toEqual([1, 2].map((page) => ({ id: upload.id, page })));
    expect(document.querySelector('iframe')).toBeNull();
    expect(screen.getByRole('document', { name: 'Pré-visualização de relatorio.docx' })).toBeTruthy();
    const drawn = screen.getAllByAltText(/^Pré-visualização de relatorio\.docx, página \d$/);
    expect(drawn.map((image) => image.getAttribute('alt'))).toEqual(['Pré-visualização de relatorio.docx, página 1', 'Pré-visualização de relatorio.docx, página 2']);
    expect(created.slice(-2).map((blob) => blob.type)).toEqual(['image/png', 'image/png']);
    // Addresses of pages no longer shown are released at once.
    expect(vi.mocked(URL.revokeObjectURL).mock.calls.length).toBeGreaterThanOrEqual(2);
    expect(screen.queryByRole('status')).toBeNull();

    // Closing ends the native drawing of that preview.
    fireEvent.click(screen.getByRole('button', { name: /Fechar/ }));
    expect(screen.queryByRole('dialog')).toBeNull();
    for (const image of drawn) expect(URL.revokeObjectURL).toHaveBeenCalledWith(image.getAttribute('src'));
    await settle();
    expect(bridge.callsTo('pdf_close')).toEqual([{ id: upload.id }]);
  });

  it('says when the preview shows less than the document, or nothing', async () => {
    const tooBig = 'Este PDF é grande demais para pré-visualizar (mais de 64 MB). Descarrega-o para o abrir.';
    const cases = [
      { name: 'over 64 MB', fetched: tooBig, pages: 1, drawn: 0, notice: tooBig },
      { name: 'nothing drawn within the limits', fetched: null, pages: 4, drawn: 0, notice: 'Este PDF é pesado demais para pré-visualizar. Descarrega-o para o abrir.' },
      { name: 'fewer pages', fetched: null, pages: 30, drawn: 20, notice: 'A pré-visualização mostra as primeiras 20 de 30 páginas. Descarrega o PDF para o ver inteiro.' },
    ];
    for (const c of cases) {
      nativePdf(c.pages, c.drawn).handle('pdf_fetch', () => {
        if (c.fetched) throw new Error(c.fetched);
        return null;
      });
      const { unmount } = render(<TaskFiles api={{ files: vi.fn(async () => [report]) }} sessionId="s1" tarefa="t1" versao={0} eventos={[]} />);
      await openPdf();
      expect(screen.queryAllByRole('img', { name: /^Pré-visualização de relatorio\.docx, página/ }).length, c.name).toBe(c.drawn);
      expect(screen.queryByRole('status')?.textContent ?? null, c.name).toBe(c.notice);
      unmount();
    }
  });

  it('says when a preview cannot be loaded', async () => {
    setUp([photo('p1')], { fileBlob: vi.fn(async () => Promise.reject(new Error('x'))) });
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Ver p1.png em ecrã inteiro' }));
    await settle();
    expect(screen.getByText('Não foi possível carregar a pré-visualização.')).toBeTruthy();
  });
});
