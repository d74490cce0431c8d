import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ImagePart } from '../../app/message-types';
import { PlatformProvider, TransportProvider } from '../../app/providers';
import { FakeService, FakeTransport } from '../../test/fake-service';
import { messageAttachmentItems } from './attachment-items';
import { BranchNav } from './BranchNav';
import { elapsedText } from './ImageGenerationPlaceholder';
import { AttachmentCard, documentTooLargeNotice, extensionLabel } from './MessageAttachments';
import { useStickToBottom } from './use-stick-to-bottom';

const base64Image = (data: string): ImagePart => ({
  type: 'image',
  mediaType: 'image/png',
  source: { kind: 'base64', data },
});

describe('attachment items', () => {
  it('makes one item per file id and numbers inline images', () => {
    const items = messageAttachmentItems([
      { type: 'image', mediaType: 'image/png', source: { kind: 'file', fileId: 'f1' } },
      { type: 'image', mediaType: 'image/png', source: { kind: 'file', fileId: 'f1' } },
      { type: 'file', fileId: 'f2', fileName: 'a.pdf', mediaType: 'application/pdf' },
      { type: 'image', mediaType: 'image', source: { kind: 'file', fileId: 'f3' } },
      { ...base64Image('AAA'), generation: { background: 'transparent' } },
    ]);
    expect(items.map((i) => [i.id, i.name, i.transparent, i.inline])).toEqual([
      ['f1', 'Imagem.png', false, undefined],
      ['f2', 'a.pdf', false, undefined],
      ['f3', 'Imagem.png', false, undefined],
      ['inline-3', 'Imagem.png', true, 'data:image/png;base64,AAA'],
    ]);
    expect(messageAttachmentItems([base64Image('A'), base64Image('B')]).map((i) => i.id)).toEqual(['inline-0', 'inline-1']);
  });

  it.each([
    ['relatorio', 'RELATORIO'],
    ['nome.', 'FICHEIRO'],
    ['a.tar.gz', 'GZ'],
  ])('gives %s the extension label %s', (name, label) => {
    expect(extensionLabel(name)).toBe(label);
  });

  it.each([
    [0, '0 s'],
    [59, '59 s'],
    [60, '1 min 0 s'],
    [125, '2 min 5 s'],
  ])('reads %i seconds of image creation as %s', (seconds, text) => {
    expect(elapsedText(seconds)).toBe(text);
  });
});

describe('attachment cards', () => {
  function card(mediaType: string, bytes: string) {
    const service = new FakeService().on('GET', '/api/files/f1', () => new Response(bytes));
    vi.spyOn(URL, 'createObjectURL').mockReturnValue('blob:ficheiro');
    vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {});
    render(
      <TransportProvider transport={new FakeTransport(service)}>
        <AttachmentCard item={{ id: 'f1', name: 'relatório.pdf', mediaType, transparent: false }} />
      </TransportProvider>,
    );
    return service;
  }

  it('fetches a document only when it is opened, and offers "Abrir PDF" only for real PDF bytes', async () => {
    const service = card('application/pdf', '%PDF-1.7 …');
    await act(async () => {});
    expect(service.requests).toHaveLength(0);
    fireEvent.click(screen.getByRole('button', { name: 'Abrir relatório.pdf' }));
    expect(await screen.findByText('Abrir PDF')).toBeTruthy();
    expect(service.requests.map((r) => r.path)).toEqual(['/api/files/f1']);
  });

  // Declared larger than the page reads of it: refused before a byte is read, and read whole only
  // when the user saves it.
  it.each([
    ['an image', 'image/png', 33 * 1024 * 1024, 'Esta imagem é grande demais para mostrar (mais de 32 MB).'],
    ['a document', 'application/pdf', 65 * 1024 * 1024, documentTooLargeNotice],
  ])('shows a notice for %s past its bound, and saves the whole file', async (_what, mediaType, declared, notice) => {
    const bytes = 'conteúdo inteiro';
    let reads = 0;
    const service = new FakeService().on('GET', '/api/files/f1', () => {
      const body = new ReadableStream<Uint8Array>(
        {
          pull(controller) {
            reads += 1;
            controller.enqueue(new TextEncoder().encode(bytes));
            controller.close();
          },
        },
        { highWaterMark: 0 },
      );
      return new Response(body, { headers: { 'content-length': String(declared) } });
    });
    const saveBlob = vi.fn(async (_blob: Blob, _name: string) => {});
    render(
      <PlatformProvider adapter={{ navigate() {}, replaceUrl() {}, copyText: async () => {}, saveBlob }}>
        <TransportProvider transport={new FakeTransport(service)}>
          <AttachmentCard item={{ id: 'f1', name: 'grande.bin', mediaType, transparent: false }} />
        </TransportProvider>
      </PlatformProvider>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Abrir grande.bin' }));
    const dialog = await screen.findByRole('dialog');
    await within(dialog).findByText(notice);
    expect(reads).toBe(0);
    fireEvent.click(within(dialog).getByRole('button', { name: /Descarregar/ }));
    await vi.waitFor(() => expect(saveBlob).toHaveBeenCalledTimes(1));
    expect(await saveBlob.mock.calls[0][0].text()).toBe(bytes);
    expect(saveBlob.mock.calls[0][1]).toBe('grande.bin');
  });

  it('gives a file typed as PDF whose bytes are not one no "Abrir PDF"', async () => {
    card('application/pdf', '<html>não</html>');
    fireEvent.click(screen.getByRole('button', { name: 'Abrir relatório.pdf' }));
    expect(await screen.findByLabelText('Descarregar ficheiro')).toBeTruthy();
    expect(screen.queryByText('Abrir PDF')).toBeNull();
  });
});

describe('BranchNav', () => {
  it('shows the position and moves between siblings', () => {
    const onSwitch = vi.fn();
    render(<BranchNav message={{ siblingCount: 3, siblingIndex: 0, siblingIds: ['a', 'b', 'c'] }} onSwitch={onSwitch} />);
    expect(screen.getByText('1/3')).toBeTruthy();
    expect((screen.getByLabelText('Ramo anterior') as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByLabelText('Ramo seguinte'));
    expect(onSwitch).toHaveBeenCalledWith('b');
  });

  it('shows nothing for a message without alternatives', () => {
    const { container } = render(<BranchNav message={{ siblingCount: 1, siblingIndex: 0, siblingIds: ['a'] }} onSwitch={vi.fn()} />);
    expect(container.innerHTML).toBe('');
  });
});

describe('useStickToBottom', () => {
  function mountThread() {
    let resized: () => void = () => {};
    vi.stubGlobal(
      'ResizeObserver',
      class {
        constructor(callback: () => void) {
          resized = callback;
        }
        observe() {}
        disconnect() {}
      },
    );
    const thread = document.createElement('div');
    thread.appendChild(document.createElement('div'));
    const size = { height: 1000 };
    Object.defineProperty(thread, 'scrollHeight', { get: () => size.height });
    Object.defineProperty(thread, 'clientHeight', { value: 400 });
    const { result } = renderHook(() => useStickToBottom());
    act(() => result.current.ref(thread));
    // A browser reports every change of the scroll position, also the thread's own.
    const moved = (top: number) => {
      thread.scrollTop = top;
      thread.dispatchEvent(new Event('scroll'));
    };
    const grow = (height: number) =>
      act(() => {
        size.height = height;
        resized();
        thread.dispatchEvent(new Event('scroll'));
      });
    const wheelTo = (top: number) =>
      act(() => {
        thread.dispatchEvent(new WheelEvent('wheel', { deltaY: top - thread.scrollTop }));
        moved(top);
      });
    return { thread, result, grow, wheelTo, moved };
  }
  afterEach(() => vi.unstubAllGlobals());

  it('follows a growing reply until the reader scrolls up, and again once back near the end', () => {
    const { thread, result, grow, wheelTo } = mountThread();
    grow(1200);
    expect(thread.scrollTop).toBe(1200);

    wheelTo(600);
    expect(result.current.atBottom).toBe(false);
    grow(1500);
    expect(thread.scrollTop).toBe(600);

    wheelTo(1050);
    expect(result.current.atBottom).toBe(true);
    grow(1800);
    expect(thread.scrollTop).toBe(1800);
  });

  it('keeps following when the position falls back by itself while the reply grows', () => {
    const { thread, result, grow, moved } = mountThread();
    grow(5000);
    // A box of blocks takes its real height: the position is pulled back, and more text arrives
    // before the scroll is reported.
    act(() => moved(3000));
    expect(result.current.atBottom).toBe(true);
    grow(5200);
    expect(thread.scrollTop).toBe(5200);
  });
});
