import { act, fireEvent, render, screen } from '@testing-library/react';
import type { ReactNode } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { answerBound, answerTooLargeText } from '../../app/answer-bounds';
import { PlatformProvider, TransportProvider, type PlatformAdapter } from '../../app/providers';
import { currentNotices, dismissNotice } from '../../app/ui/toast';
import { FakeService, FakeTransport, jsonResponse } from '../../test/fake-service';
import { ConversationOptionsMenu } from './ConversationOptionsMenu';
import { GlobalSearch, hitsPerDraw, searchDelayMs, snippetChars } from './GlobalSearch';
import { ShortcutsSheet } from './ShortcutsSheet';

beforeEach(() => {
  for (const notice of currentNotices()) dismissNotice(notice.id);
});

function platformFake() {
  return {
    navigate: vi.fn(),
    replaceUrl: vi.fn(),
    copyText: vi.fn(async (_text: string) => {}),
    download: vi.fn((_path: string, _how?: unknown) => {}),
  } satisfies PlatformAdapter;
}

function withProviders(service: FakeService, platform: PlatformAdapter, children: ReactNode) {
  return (
    <TransportProvider transport={new FakeTransport(service)}>
      <PlatformProvider adapter={platform}>{children}</PlatformProvider>
    </TransportProvider>
  );
}

const click = (name: string) => fireEvent.click(screen.getByRole('button', { name }));
const clickItem = (name: string) => fireEvent.click(screen.getByRole('menuitem', { name }));
const settle = () => act(async () => {});
const items = () => screen.queryAllByRole('menuitem').map((item) => item.textContent);

function mountMenu(service = new FakeService(), podePartilhar = true) {
  const platform = platformFake();
  const handlers = { onArchive: vi.fn(), onDelete: vi.fn(), onMoveToGroup: vi.fn() };
  const groups = [{ id: 'g1', name: 'Viagens', memory: null }];
  render(
    withProviders(
      service,
      platform,
      <div>
        <p>fora</p>
        <ConversationOptionsMenu conversationId="c 1" podePartilhar={podePartilhar} groups={groups} {...handlers} />
      </div>,
    ),
  );
  return { platform, handlers, service };
}

describe('ConversationOptionsMenu', () => {
  it('lists its actions, without "Partilhar" for a temporary conversation', () => {
    mountMenu(new FakeService(), false);
    click('Opções da conversa');
    expect(items()).toEqual(['Exportar', 'Arquivar', 'Mover para grupo', 'Apagar']);
  });

  it('exports each format through the platform download, and moves to a group', () => {
    const { platform, handlers } = mountMenu();
    click('Opções da conversa');
    clickItem('Exportar');
    clickItem('Markdown (.md)');
    expect(platform.download).toHaveBeenCalledWith('/api/conversations/c%201/export?format=md', { title: 'Exportar conversa', folder: 'documents' });
    expect(items()).toEqual([]);
    click('Opções da conversa');
    clickItem('Mover para grupo');
    clickItem('Viagens');
    expect(handlers.onMoveToGroup).toHaveBeenCalledWith('g1');
  });

  it.each([
    ['a press outside', () => fireEvent.mouseDown(screen.getByText('fora')), 'Apagar'],
    ['Escape', () => fireEvent.keyDown(document, { key: 'Escape' }), 'Apagar'],
    ['the menu button', () => click('Opções da conversa'), 'Apagar mesmo?'],
  ])('deleting needs two clicks; closing by %s leaves it reading %s', (_how, close, after) => {
    const { handlers } = mountMenu();
    click('Opções da conversa');
    clickItem('Apagar');
    expect(items()).toContain('Apagar mesmo?');
    close();
    if (items().length === 0) click('Opções da conversa');
    expect(items()).toContain(after);
    clickItem(after);
    expect(handlers.onDelete).toHaveBeenCalledTimes(after === 'Apagar' ? 0 : 1);
  });
});

describe('ShareDialog', () => {
  const path = '/api/conversations/c%201/share';

  async function openShare(service: FakeService) {
    const opened = mountMenu(service);
    click('Opções da conversa');
    clickItem('Partilhar');
    await settle();
    return opened;
  }

  it('creates a link, copies it, and revokes it at once', async () => {
    const service = new FakeService()
      .on('GET', path, () => jsonResponse({}))
      .on('POST', path, () => jsonResponse({ url: 'https://vebo.example/p/x' }))
      .on('DELETE', path, () => new Response(null, { status: 204 }));
    const { platform } = await openShare(service);
    expect(screen.getByText('Cria um link público, só de leitura, desta conversa.')).toBeTruthy();
    click('Criar link');
    await settle();
    expect(screen.getByText('https://vebo.example/p/x')).toBeTruthy();
    click('Copiar link');
    await settle();
    expect(platform.copyText).toHaveBeenCalledWith('https://vebo.example/p/x');
    expect(screen.getByRole('button', { name: 'Copiado!' })).toBeTruthy();
    click('Revogar');
    expect(screen.getByRole('button', { name: 'Criar link' })).toBeTruthy();
    await settle();
    expect(service.requests.map((r) => r.method)).toEqual(['GET', 'POST', 'DELETE']);
  });

  it('brings the link back when revoking fails, and says it is still live', async () => {
    const service = new FakeService()
      .on('GET', path, () => jsonResponse({ url: 'https://vebo.example/p/y' }))
      .on('DELETE', path, () => jsonResponse({ error: 'x' }, { status: 500 }));
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await openShare(service);
    click('Revogar');
    await settle();
    expect(screen.getByText('https://vebo.example/p/y')).toBeTruthy();
    expect(currentNotices().map((n) => n.message)).toEqual([
      'O link NÃO foi desativado — a conversa continua acessível. Tenta de novo.',
    ]);
  });

  it('offers no "Criar link" while the link could not be read, and reads again on request', async () => {
    let fail = true;
    const service = new FakeService().on('GET', path, () =>
      fail ? jsonResponse({ error: 'x' }, { status: 500 }) : jsonResponse({ url: 'https://vebo.example/p/z' }),
    );
    await openShare(service);
    expect(screen.queryByRole('button', { name: 'Criar link' })).toBeNull();
    expect(screen.getByRole('alert').textContent).toContain('Não foi possível saber');
    fail = false;
    click('Tentar de novo');
    await settle();
    expect(screen.getByText('https://vebo.example/p/z')).toBeTruthy();
  });
});

describe('GlobalSearch', () => {
  function mountSearch(service: FakeService) {
    const onOpen = vi.fn();
    render(withProviders(service, platformFake(), <GlobalSearch onClose={vi.fn()} onOpen={onOpen} />));
    const type = (value: string) =>
      fireEvent.change(screen.getByLabelText('Pesquisar em todas as conversas'), { target: { value } });
    const spinning = () => screen.queryByLabelText('A pesquisar') !== null;
    return { onOpen, type, spinning };
  }
  const searches = (service: FakeService) => service.requests.map((r) => r.query.get('q'));

  it('opens with the text brought from the sidebar selected, so typing replaces it', () => {
    render(withProviders(new FakeService(), platformFake(), <GlobalSearch inicial="receitas" onClose={vi.fn()} onOpen={vi.fn()} />));
    const field = screen.getByLabelText<HTMLInputElement>('Pesquisar em todas as conversas');
    expect(document.activeElement).toBe(field);
    expect([field.selectionStart, field.selectionEnd]).toEqual([0, 'receitas'.length]);
  });

  it('sends only the last of quick queries, after the pause, and opens a hit', async () => {
    vi.useFakeTimers();
    const service = new FakeService().on('GET', '/api/search', (r) =>
      jsonResponse({
        conversations: [{ id: 'c1', title: 'New chat' }],
        messages: [{ id: 'm1', conversationId: 'c2', conversationTitle: `Sobre ${r.query.get('q')}`, snippet: '…pão…' }],
      }),
    );
    const { onOpen, type, spinning } = mountSearch(service);
    expect(screen.getByText('Escreve para pesquisar nos títulos e no conteúdo.')).toBeTruthy();
    type('pa');
    await act(() => vi.advanceTimersByTimeAsync(searchDelayMs - 10));
    type('pão');
    expect(spinning()).toBe(true);
    await act(() => vi.advanceTimersByTimeAsync(searchDelayMs - 1));
    expect(searches(service)).toEqual([]);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(searches(service)).toEqual(['pão']);
    expect(spinning()).toBe(false);
    click('Nova conversa');
    fireEvent.click(screen.getByText('Sobre pão'));
    expect(onOpen.mock.calls).toEqual([['c1'], ['c2', 'm1']]);
  });

  it('sends nothing when the query falls under two characters within the pause', async () => {
    vi.useFakeTimers();
    const service = new FakeService().on('GET', '/api/search', () => jsonResponse({ conversations: [], messages: [] }));
    const { type, spinning } = mountSearch(service);
    type('ab');
    type('a');
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(searches(service)).toEqual([]);
    expect(spinning()).toBe(false);
  });

  it('drops an answer to a query that changed, and says when nothing matched', async () => {
    vi.useFakeTimers();
    let releaseFirst = () => {};
    const service = new FakeService().on('GET', '/api/search', (r) =>
      r.query.get('q') === 'velho'
        ? new Promise((done) => (releaseFirst = () => done(jsonResponse({ conversations: [{ id: 'c9', title: 'Velho' }], messages: [] }))))
        : jsonResponse({ conversations: [], messages: [] }),
    );
    const { type } = mountSearch(service);
    type('velho');
    await act(() => vi.advanceTimersByTimeAsync(searchDelayMs));
    type('novo');
    await act(() => vi.advanceTimersByTimeAsync(searchDelayMs));
    releaseFirst();
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.queryByText('Velho')).toBeNull();
    expect(screen.getByText('Sem resultados para «novo».')).toBeTruthy();
  });
  it('says where the hits would be that an answer was too large, and draws a long answer in part with clipped snippets', async () => {
    vi.useFakeTimers();
    const many = Array.from({ length: hitsPerDraw + 3 }, (_, i) => ({ id: `m${i}`, conversationId: 'c1', conversationTitle: 'Longa', snippet: 'x'.repeat(8_000) }));
    const service = new FakeService().on('GET', '/api/search', (r) =>
      r.query.get('q') === 'enorme'
        ? new Response('{}', { headers: { 'content-length': String(answerBound('/api/search') + 1) } })
        : jsonResponse({ conversations: [], messages: many }),
    );
    const { type } = mountSearch(service);
    type('enorme');
    await act(() => vi.advanceTimersByTimeAsync(searchDelayMs));
    expect(screen.getByRole('alert').textContent).toBe(answerTooLargeText);
    type('longa');
    await act(() => vi.advanceTimersByTimeAsync(searchDelayMs));
    const snippets = () => [...document.querySelectorAll('.vb-gsearch-excerto')].map((e) => e.textContent ?? '');
    expect(snippets()).toHaveLength(hitsPerDraw);
    expect(Math.max(...snippets().map((text) => text.length))).toBe(snippetChars + 1);
    click('Mostrar mais (3)');
    expect(snippets()).toHaveLength(hitsPerDraw + 3);
  });
});

describe('ShortcutsSheet', () => {
  it('spells the keys out on Linux, with no Mac symbol left', () => {
    vi.spyOn(navigator, 'platform', 'get').mockReturnValue('Linux x86_64');
    render(<ShortcutsSheet onClose={vi.fn()} />);
    const keys = [...document.querySelectorAll('.vb-kbd')].map((key) => key.textContent ?? '');
    expect(keys.slice(0, 3)).toEqual(['Ctrl+K', 'Ctrl+Shift+O', 'Ctrl+/']);
    expect(keys).toContain('Ctrl+Enter');
    expect(keys.join(' ')).not.toMatch(/[⌘⇧↵]/);
  });
});
