import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { TransportProvider } from '../../app/providers';
import { FakeService, FakeTransport } from '../../test/fake-service';
import { stubImageFetch, stubObjectUrls } from '../../test/images';
import { message } from '../../test/messages-fixture';
import { chatStore } from '../chat-store';
import { canOpenCanvas, durationText, exportTitle, timeText } from './bubble-text';
import { MessageBubble } from './MessageBubble';
import { MessageList } from './MessageList';
import { menuPlacement } from './ResponseMenu';
import { SourcesPill } from './SourcesPill';
import { startupClock } from './StartupNotice';

const initialState = chatStore.getState();
beforeEach(() => chatStore.setState(initialState, true));

const openMenu = () => {
  fireEvent.click(screen.getByRole('button', { name: 'Mais ações' }));
  return screen.getAllByRole('menuitem').map((item) => item.textContent);
};

describe('derived values of a reply', () => {
  it.each([
    [59_400, '59 s'],
    [61_000, '1 min 1 s'],
    [300, '1 s'],
  ])('a generation of %i ms reads %s', (ms, text) => {
    expect(durationText(ms)).toBe(text);
  });

  it('reads the time of each reply as local hours and minutes, and none for a bad date', () => {
    for (const iso of ['2026-01-01T00:05:00Z', '2026-06-01T13:59:30Z', '2026-12-31T23:00:00.000Z']) {
      expect(timeText(iso)).toBe(new Date(iso).toLocaleTimeString('pt-PT', { hour: '2-digit', minute: '2-digit' }));
    }
    expect(timeText('ontem')).toBeNull();
  });

  it('opens long replies, code and offered documents in the canvas', () => {
    expect(canOpenCanvas('x'.repeat(281), null)).toBe(true);
    expect(canOpenCanvas('x'.repeat(280), null)).toBe(false);
    expect(canOpenCanvas('```js\n1\n```', null)).toBe(true);
    expect(canOpenCanvas('curta', { format: 'pdf', title: 'T' })).toBe(true);
  });

  it('titles an export after its first heading that reads like one', () => {
    expect(exportTitle('# A\n## Plano de viagem\ntexto')).toBe('Plano de viagem');
    expect(exportTitle('#### Fundo\ntexto')).toBe('Resposta VeboChat');
  });

  it('places the menu above near the bottom and keeps it inside the window', () => {
    const viewport = { width: 1000, height: 800 };
    const area = { top: 50, bottom: 800 };
    const menu = { width: 200, height: 300 };
    expect(menuPlacement({ top: 700, bottom: 730, left: 100 }, area, menu, viewport)).toMatchObject({ up: true, left: 0 });
    expect(menuPlacement({ top: 100, bottom: 130, left: 100 }, area, menu, viewport)).toMatchObject({ up: false });
    expect(menuPlacement({ top: 100, bottom: 130, left: 900 }, area, menu, viewport).left).toBe(-108);
    // Wider than the window: the left edge stays 8 px inside it.
    expect(menuPlacement({ top: 100, bottom: 130, left: 100 }, area, { width: 1200, height: 100 }, viewport).left).toBe(-92);
  });
});

describe('MessageBubble', () => {
  it('shows an image-only reply as its picture, without copy, reader view or export', () => {
    const reply = message({
      id: 'a1',
      role: 'assistant',
      text: 'Imagem criada com Vebo Dravio.',
      model: 'vebo/dravio-1',
      content: [
        { type: 'image', mediaType: 'image/png', source: { kind: 'file', fileId: 'f1' } },
        { type: 'text', text: 'Imagem criada com Vebo Dravio.' },
      ],
    });
    const { container } = render(
      <MessageBubble message={reply} onRegenerate={vi.fn()} onExportDoc={vi.fn()} onFeedback={vi.fn()} />,
    );
    expect(container.querySelector('.vb-paragraph')).toBeNull();
    expect(container.querySelector('.vb-image-card')).not.toBeNull();
    expect(screen.queryByRole('button', { name: 'Copiar' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Criar outra versão' }).textContent).toBe('Outra versão');
    const items = openMenu();
    expect(items).not.toContain('Vista de leitura');
    expect(items).not.toContain('PDF');
  });

  it('offers the actions of a text reply, with its model, duration and time', () => {
    const onExportDoc = vi.fn();
    const reply = message({ id: 'a1', role: 'assistant', text: '## Resumo\nTexto.', model: 'mock/m', generationMs: 61_000 });
    render(<MessageBubble message={reply} modelLabels={{ 'mock/m': 'Vebo Ruvel 1' }} onExportDoc={onExportDoc} ultima />);
    expect(screen.getByRole('button', { name: 'Mais ações' }).title).toMatch(/^Vebo Ruvel 1 · 1 min 1 s · \d\d:\d\d$/);
    expect(openMenu()).toEqual(['Vista de leitura', 'PDF', 'Word', 'PowerPoint', 'Excel']);
    fireEvent.click(screen.getByRole('menuitem', { name: 'Word' }));
    expect(onExportDoc).toHaveBeenCalledWith('docx', 'Resumo', '## Resumo\nTexto.');
  });

  it.each([
    ['the unchanged text sends nothing', 'pergunta', null],
    ['a blank added at the end sends the trimmed text', 'pergunta ', 'pergunta'],
    ['an empty text sends nothing', '   ', null],
  ])('in the editing box, %s', (_name, typed, sent) => {
    const onEdit = vi.fn();
    const question = message({ id: 'u1', role: 'user', text: 'pergunta' });
    render(<MessageBubble message={question} onEdit={onEdit} />);
    fireEvent.click(screen.getByRole('button', { name: 'Editar' }));
    const box = screen.getByLabelText('Editar a mensagem');
    fireEvent.change(box, { target: { value: typed } });
    fireEvent.keyDown(box, { key: 'Enter' });
    expect(screen.queryByLabelText('Editar a mensagem')).toBeNull();
    if (sent === null) expect(onEdit).not.toHaveBeenCalled();
    else expect(onEdit).toHaveBeenCalledWith(question, sent);
  });

  it('shows a failed reply with its error and a retry, and a stopped one as "parado"', () => {
    const onRegenerate = vi.fn();
    render(<MessageBubble message={message({ id: 'a2', role: 'assistant', status: 'error', text: 'meio' })} onRegenerate={onRegenerate} />);
    expect(screen.getByRole('alert').textContent).toContain('A geração falhou.');
    fireEvent.click(screen.getByRole('button', { name: 'Tentar de novo' }));
    expect(onRegenerate).toHaveBeenCalledWith('a2');
    render(<MessageBubble message={message({ id: 'a3', role: 'assistant', status: 'stopped', text: 'até aqui' })} />);
    expect(screen.getByText('parado')).toBeTruthy();
  });

  it('asks the service for favicons at its own origin, and lists every source', async () => {
    const fetch = stubImageFetch();
    stubObjectUrls();
    class Desktop extends FakeTransport {
      override enderecoNoServidor(path: string) {
        return `http://service.example${path}`;
      }
    }
    const citations = [
      { type: 'citation' as const, chunkId: 'w1', index: 1, title: 'Clima', url: 'https://www.clima.example/x', excerpt: 'Quente.' },
      { type: 'citation' as const, chunkId: 'd1', index: 2, title: 'Relatório.pdf', page: 4 },
    ];
    const { container } = render(
      <TransportProvider transport={new Desktop(new FakeService())}>
        <SourcesPill citations={citations} />
      </TransportProvider>,
    );
    await waitFor(() => expect(container.querySelector('img')?.getAttribute('src')).toBe('blob:image-1'));
    expect(fetch.mock.calls.map(([url]) => url)).toEqual(['http://service.example/api/favicon?domain=clima.example']);
    fireEvent.click(screen.getByRole('button', { name: /Fontes · 2/ }));
    const dialog = screen.getByRole('dialog', { name: 'Fontes' });
    expect(within(dialog).getByRole('link').getAttribute('rel')).toBe('noopener noreferrer');
    expect(dialog.textContent).toContain('[1] Clima');
    expect(dialog.textContent).toContain('clima.example');
    expect(dialog.textContent).toContain('[2] Relatório.pdf · p.4');
  });
});

describe('MessageList', () => {
  it('labels the streaming reply with the running tool and shows the failure of the thread', () => {
    chatStore.setState({ streamingId: 'a1', streamingTool: 'github · create issue', streamingStatus: 'A pensar' });
    render(<MessageList />);
    expect(screen.getByRole('status', { name: 'A consultar github · create issue' })).toBeTruthy();
    act(() => chatStore.setState({ streamingId: null, error: 'Sem ligação ao servidor.' }));
    expect(screen.getByRole('alert').textContent).toBe('Sem ligação ao servidor.');
  });

  it('offers "Verificar na web" on the last reply only, and only when nothing is busy', () => {
    chatStore.getState().setThread('c1', [
      message({ id: 'a0', role: 'assistant', text: 'antiga' }),
      message({ id: 'u1', role: 'user', text: 'pergunta' }),
      message({ id: 'a1', role: 'assistant', text: 'resposta' }),
    ]);
    render(<MessageList onVerify={vi.fn()} />);
    const itemsOf = (index: number) => {
      fireEvent.keyDown(document, { key: 'Escape' });
      fireEvent.click(screen.getAllByRole('button', { name: 'Mais ações' })[index]);
      return screen.getAllByRole('menuitem').map((i) => i.textContent);
    };
    expect(itemsOf(1)).toContain('Verificar na web');
    expect(itemsOf(0)).not.toContain('Verificar na web');
    act(() => chatStore.setState({ streamingId: 'a2' }));
    expect(itemsOf(1)).not.toContain('Verificar na web');
  });

  it('brings older history in above the first row shown without the entrance animation', () => {
    const row = (id: string) => message({ id, role: id.startsWith('u') ? 'user' : 'assistant', text: id });
    const older = () => [...document.querySelectorAll('[data-older] > .vb-msg')].map((e) => e.id);
    chatStore.getState().setThread('c1', [row('u2'), row('a2')]);
    render(<MessageList />);
    act(() => chatStore.setState({ messages: [row('u1'), row('a1'), ...chatStore.getState().messages] }));
    act(() => chatStore.setState({ messages: [row('a0'), ...chatStore.getState().messages, row('u3')] }));
    expect(older()).toEqual(['msg-a0', 'msg-u1', 'msg-a1']);
    // Another thread starts afresh; a row that stays keeps the mark it mounted with.
    act(() => chatStore.getState().setThread('c1', [row('a1'), row('u9')]));
    act(() => chatStore.setState({ messages: [row('u8'), ...chatStore.getState().messages] }));
    expect(older()).toEqual(['msg-u8', 'msg-a1']);
  });

  it.each([
    [65, '1:05'],
    [603, '10:03'],
  ])('counts the start-up time of %i s as %s', (seconds, text) => {
    expect(startupClock(seconds)).toBe(text);
  });
});
