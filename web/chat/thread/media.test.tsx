import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ImagePart } from '../../app/message-types';
import { DesktopPlatformAdapter } from '../../app/desktop/platform-adapter';
import { PlatformProvider, TransportProvider, type PlatformAdapter } from '../../app/providers';
import { installFakeBridge } from '../../test/fake-bridge';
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

  // A file of the service declared `declared` bytes long; `reads` counts the pieces of its body read.
  function largeFile(bytes: string, declared: number) {
    const counted = { reads: 0 };
    const service = new FakeService().on('GET', '/api/files/f1', () => {
      const body = new ReadableStream<Uint8Array>(
        {
          pull(controller) {
            counted.reads += 1;
            controller.enqueue(new TextEncoder().encode(bytes));
            controller.close();
          },
        },
        { highWaterMark: 0 },
      );
      return new Response(body, { headers: { 'content-length': String(declared) } });
    });
    return Object.assign(counted, { service });
  }

  async function openRefused(adapter: PlatformAdapter, service: FakeService, mediaType: string, notice: string) {
    render(
      <PlatformProvider adapter={adapter}>
        <TransportProvider transport={new FakeTransport(service)}>
          <AttachmentCard item={{ id: 'f1', name: 'grande.bin', mediaType, transparent: false }} />
        </TransportProvider>
      </PlatformProvider>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Abrir grande.bin' }));
    const dialog = await screen.findByRole('dialog');
    await within(dialog).findByText(notice);
    fireEvent.click(within(dialog).getByRole('button', { name: /Descarregar/ }));
  }

  const pastTheBound = [
    ['an image', 'image/png', 33 * 1024 * 1024, 'Esta imagem é grande demais para mostrar (mais de 32 MB).'],
    ['a document', 'application/pdf', 65 * 1024 * 1024, documentTooLargeNotice],
  ] as const;

  // Declared larger than the page reads of it: refused before a byte is read, and read whole only
  // when the user saves it.
  it.each(pastTheBound)('shows a notice for %s past its bound, and saves the whole file', async (_what, mediaType, declared, notice) => {
    const bytes = 'conteúdo inteiro';
    const file = largeFile(bytes, declared);
    const saveBlob = vi.fn(async (_blob: Blob, _name: string) => {});
    await openRefused({ navigate() {}, replaceUrl() {}, copyText: async () => {}, saveBlob }, file.service, mediaType, notice);
    await vi.waitFor(() => expect(saveBlob).toHaveBeenCalledTimes(1));
    expect(await saveBlob.mock.calls[0][0].text()).toBe(bytes);
    expect(saveBlob.mock.calls[0][1]).toBe('grande.bin');
  });

  // Inside the desktop the native side fetches and writes it: not a byte of it is read here.
  it.each(pastTheBound)('inside the desktop, saves %s past its bound natively', async (_what, mediaType, declared, notice) => {
    const bridge = installFakeBridge().handle('service_save', () => ({ saved: true }));
    const file = largeFile('conteúdo inteiro', declared);
    const adapter = new DesktopPlatformAdapter({ navigate() {}, replaceUrl() {}, pathname: '/', baseUrl: 'https://svc.example', token: 'tok' });
    const saveBlob = vi.spyOn(adapter, 'saveBlob');
    await openRefused(adapter, file.service, mediaType, notice);
    await vi.waitFor(() => expect(bridge.callsTo('service_save')).toHaveLength(1));
    expect(bridge.callsTo('service_save')[0]).toMatchObject({ path: '/api/files/f1', name: 'grande.bin' });
    expect(file.reads).toBe(0);
    expect(file.service.requests).toHaveLength(1);  // the bounded read that refused it
    expect(saveBlob).not.toHaveBeenCalled();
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
