import { act, fireEvent, render, renderHook, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { ConversationGroup, ConversationSummary } from '../../app/api-types';
import { PlatformProvider, type PlatformAdapter } from '../../app/providers';
import { currentNotices } from '../../app/ui/toast';
import { FakeService, FakeTransport, jsonResponse } from '../../test/fake-service';
import { rowsPerDraw } from './ConversationList';
import { drawnLayout, sidebarLayout } from './sections';
import { Sidebar, type SidebarHandlers, type SidebarProps } from './Sidebar';
import { filterConversations, mergeFirstPage, useConversationList } from './use-conversation-list';

function conv(id: string, extra: Partial<ConversationSummary> = {}): ConversationSummary {
  return { id, title: `Conversa ${id}`, pinned: false, groupId: null, lastMessageAt: null, ...extra };
}

const group = (id: string, name = `Grupo ${id}`): ConversationGroup => ({ id, name, memory: null });

describe('sidebarLayout', () => {
  // 15:00 local time on a Wednesday
  const now = new Date(2026, 5, 17, 15, 0, 0).getTime();
  const at = (y: number, m: number, d: number, h = 0, min = 0) => new Date(y, m, d, h, min).toISOString();

  it.each([
    ['today at midnight', at(2026, 5, 17, 0, 0), 'Hoje'],
    ['yesterday at 23:59', at(2026, 5, 16, 23, 59), 'Ontem'],
    ['seven days before today', at(2026, 5, 10, 0, 0), 'Últimos 7 dias'],
    ['a minute earlier', at(2026, 5, 9, 23, 59), 'Mais antigas'],
    ['no last message', null, 'Mais antigas'],
  ])('%s is under %s', (_, lastMessageAt, title) => {
    const { sections } = sidebarLayout([conv('a', { lastMessageAt })], [], now);
    expect(sections).toEqual([{ title, items: [expect.objectContaining({ id: 'a' })] }]);
  });

  it('keeps grouped conversations under their group only, pinned ones first, and orphans loose', () => {
    const list = [
      conv('p-in-group', { pinned: true, groupId: 'g1' }),
      conv('pinned', { pinned: true }),
      conv('orphan', { groupId: 'gone' }),
      conv('plain'),
    ];
    const layout = sidebarLayout(list, [group('g1')], null);
    expect(layout.pinned.map((c) => c.id)).toEqual(['pinned']);
    expect(layout.byGroup.get('g1')?.map((c) => c.id)).toEqual(['p-in-group']);
    expect(layout.sections).toEqual([{ title: 'Recentes', items: [list[2], list[3]] }]);
  });
});

describe('searching and refreshing', () => {
  it('matches without accents or case, and placeholder titles as "Nova conversa"', () => {
    const list = [conv('a', { title: 'Férias em ÉVORA' }), conv('b', { title: 'New chat' }), conv('c', { title: '' })];
    expect(filterConversations(list, 'evora').map((c) => c.id)).toEqual(['a']);
    expect(filterConversations(list, ' nova ').map((c) => c.id)).toEqual(['b', 'c']);
  });

  it('keeps a streamed title over the service placeholder and the conversations beyond the page', () => {
    const merged = mergeFirstPage([conv('n', { title: 'New chat' }), conv('a')], [conv('a'), conv('old')], new Map([['n', 'Receitas']]));
    expect(merged.list.map((c) => [c.id, c.title])).toEqual([
      ['n', 'Receitas'],
      ['a', 'Conversa a'],
      ['old', 'Conversa old'],
    ]);
    expect(merged.beyondPage).toBe(true);
  });
});

describe('paging', () => {
  it('offers more after a refresh, appends only new conversations, and stays still in the archived view', async () => {
    const service = new FakeService()
      .on('GET', '/api/groups', () => jsonResponse({ groups: [] }))
      .on('GET', '/api/conversations', (request) =>
        request.query.get('archived')
          ? jsonResponse({ conversations: [conv('arq')], nextCursor: null })
          : request.query.get('cursor')
            ? jsonResponse({ conversations: [conv('b'), conv('c')], nextCursor: null })
            : jsonResponse({ conversations: [conv('a'), conv('b')], nextCursor: 'p2' }),
      );
    const transport = new FakeTransport(service);
    const conversations = [conv('a')];
    const { result } = renderHook(() =>
      useConversationList({ transport, conversations, currentId: null, onCurrentGone: () => {} }),
    );
    expect(result.current.hasMore).toBe(false);
    await act(() => result.current.refresh());
    expect(result.current.hasMore).toBe(true);
    await act(() => result.current.handlers.onLoadMore());
    expect(result.current.list.map((c) => c.id)).toEqual(['a', 'b', 'c']);
    expect(result.current.hasMore).toBe(false);
    await act(() => result.current.handlers.onToggleArchived());
    expect(result.current.list.map((c) => c.id)).toEqual(['arq']);
    const asked = service.requests.length;
    await act(() => result.current.refresh());
    expect(service.requests.length).toBe(asked);
  });

  it('keeps the archived view over a list the root reloads or a refresh answered after it opened', async () => {
    let answer: (response: Response) => void = () => {};
    const service = new FakeService()
      .on('GET', '/api/groups', () => jsonResponse({ groups: [] }))
      .on('GET', '/api/conversations', (request) =>
        request.query.get('archived')
          ? jsonResponse({ conversations: [conv('arq')], nextCursor: null })
          : new Promise<Response>((resolve) => (answer = resolve)),
      );
    const transport = new FakeTransport(service);
    const hook = renderHook((conversations: ConversationSummary[]) =>
      useConversationList({ transport, conversations, currentId: null, onCurrentGone: () => {} }), { initialProps: [conv('a')] });
    let refreshed: Promise<void> = Promise.resolve();
    act(() => void (refreshed = hook.result.current.refresh()));
    await act(() => hook.result.current.handlers.onToggleArchived());
    hook.rerender([conv('a'), conv('b')]);
    await act(async () => {
      answer(jsonResponse({ conversations: [conv('a')], nextCursor: null }));
      await refreshed;
    });
    expect(hook.result.current.list.map((c) => c.id)).toEqual(['arq']);
  });
});

describe('changes the service refuses', () => {
  function listWith(service: FakeService, conversations = [conv('a', { groupId: 'g1' }), conv('b'), conv('c')]) {
    const onCurrentGone = vi.fn();
    const transport = new FakeTransport(service);
    const hook = renderHook(() => useConversationList({ transport, conversations, currentId: 'b', onCurrentGone }));
    return { ...hook, onCurrentGone };
  }
  const refuse = () => jsonResponse({ error: 'Recusado.' }, { status: 500 });

  it.each([
    ['rename', (h: ReturnType<typeof listWith>) => h.result.current.handlers.onRename('b', 'Novo'), 'Não foi possível mudar o nome da conversa.'],
    ['archive', (h: ReturnType<typeof listWith>) => h.result.current.handlers.onArchive('b'), 'Não foi possível arquivar a conversa.'],
    ['delete', (h: ReturnType<typeof listWith>) => h.result.current.handlers.onDelete('b'), 'Não foi possível apagar a conversa.'],
  ])('%s shows at once and is undone with a notice', async (_, act_, notice) => {
    const service = new FakeService()
      .on('GET', '/api/groups', () => jsonResponse({ groups: [group('g1')] }))
      .on('PATCH', '/api/conversations/b', refuse)
      .on('DELETE', '/api/conversations/b', refuse);
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const hook = listWith(service);
    const before = hook.result.current.list;
    act(() => act_(hook));
    expect(hook.result.current.list).not.toEqual(before);
    await waitFor(() => expect(hook.result.current.list).toEqual(before));
    expect(currentNotices().map((n) => n.message)).toContain(notice);
  });

  it('leaves the open conversation when it is deleted, and keeps an accepted change', async () => {
    const service = new FakeService()
      .on('GET', '/api/groups', () => jsonResponse({ groups: [] }))
      .on('DELETE', '/api/conversations/b', () => new Response(null, { status: 204 }));
    const hook = listWith(service);
    act(() => hook.result.current.handlers.onDelete('b'));
    expect(hook.onCurrentGone).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(service.requests.some((r) => r.method === 'DELETE')).toBe(true));
    expect(hook.result.current.list.map((c) => c.id)).toEqual(['a', 'c']);
  });

  it('never shows a deleted conversation again, from a list asked for before the delete was answered', async () => {
    const service = new FakeService()
      .on('GET', '/api/groups', () => jsonResponse({ groups: [] }))
      .on('DELETE', '/api/conversations/b', () => new Response(null, { status: 204 }))
      .on('GET', '/api/conversations', () => jsonResponse({ conversations: [conv('a'), conv('b')], nextCursor: 'p2' }));
    const transport = new FakeTransport(service);
    const stale = [conv('a'), conv('b'), conv('c')];
    const hook = renderHook((conversations: ConversationSummary[]) =>
      useConversationList({ transport, conversations, currentId: null, onCurrentGone: () => {} }), { initialProps: stale });
    act(() => hook.result.current.handlers.onDelete('b'));
    hook.rerender([...stale]);
    expect(hook.result.current.list.map((c) => c.id)).toEqual(['a', 'c']);
    await act(() => hook.result.current.refresh());
    expect(hook.result.current.list.map((c) => c.id)).toEqual(['a', 'c']);
  });

  it('keeps a rename over lists asked for before the service accepted it, and takes a later list as it is', async () => {
    let serviceTitle = 'Novo';
    const service = new FakeService()
      .on('GET', '/api/groups', () => jsonResponse({ groups: [] }))
      .on('PATCH', '/api/conversations/b', () => jsonResponse({}))
      .on('GET', '/api/conversations', () => jsonResponse({ conversations: [conv('b', { title: serviceTitle })], nextCursor: null }));
    const transport = new FakeTransport(service);
    const stale = [conv('a'), conv('b')];
    const hook = renderHook((conversations: ConversationSummary[]) =>
      useConversationList({ transport, conversations, currentId: null, onCurrentGone: () => {} }), { initialProps: stale });
    const titleOfB = () => hook.result.current.list.find((c) => c.id === 'b')?.title;
    act(() => hook.result.current.handlers.onRename('b', 'Novo'));
    hook.rerender([...stale]);
    expect(titleOfB()).toBe('Novo');
    await waitFor(() => expect(service.requests.some((r) => r.method === 'PATCH')).toBe(true));
    hook.rerender([...stale]);
    expect(titleOfB()).toBe('Novo');
    // Renamed again elsewhere: a list asked for after the rename was accepted is the truth.
    serviceTitle = 'Do telemóvel';
    await act(() => hook.result.current.refresh());
    expect(titleOfB()).toBe('Do telemóvel');
  });

  it('brings back a deleted group and its conversations when refused', async () => {
    const service = new FakeService()
      .on('GET', '/api/groups', () => jsonResponse({ groups: [group('g1')] }))
      .on('DELETE', '/api/groups/g1', refuse);
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const hook = listWith(service);
    await waitFor(() => expect(hook.result.current.groups).toHaveLength(1));
    act(() => hook.result.current.handlers.onDeleteGroup('g1'));
    expect(hook.result.current.groups).toEqual([]);
    expect(hook.result.current.list[0].groupId).toBeNull();
    await waitFor(() => expect(hook.result.current.groups).toHaveLength(1));
    expect(hook.result.current.list[0].groupId).toBe('g1');
    expect(currentNotices().map((n) => n.message)).toContain('Não foi possível apagar o grupo.');
  });
});

const platform: PlatformAdapter = { navigate: vi.fn(), replaceUrl: vi.fn(), copyText: async () => {} };

function renderSidebar(props: Partial<SidebarProps> = {}, handlers: Partial<SidebarHandlers> = {}) {
  const all: SidebarProps = {
    conversations: [conv('a', { title: 'Primeira' }), conv('b', { title: 'Segunda' })],
    user: { name: 'Ana Silva', email: 'ana@example.pt' },
    searchOpen: false,
    onNewChat: vi.fn(),
    onSignOut: vi.fn(),
    ...props,
    handlers: { onToggleSearch: vi.fn(), onSearch: vi.fn(), ...handlers },
  };
  return render(
    <PlatformProvider adapter={platform}>
      <Sidebar {...all} />
    </PlatformProvider>,
  );
}

function openMenuOf(title: string) {
  const row = screen.getByText(title).closest('.vb-conversation-row') as HTMLElement;
  fireEvent.click(within(row).getByRole('button', { name: 'Opções' }));
  return screen.getByRole('menu');
}

describe('Sidebar', () => {
  it('asks twice before deleting, and arms again after three seconds', () => {
    vi.useFakeTimers();
    const onDelete = vi.fn();
    renderSidebar({}, { onDelete });
    fireEvent.click(within(openMenuOf('Primeira')).getByRole('menuitem', { name: 'Apagar' }));
    act(() => void vi.advanceTimersByTime(4000));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Apagar' }));
    expect(onDelete).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('menuitem', { name: 'Apagar mesmo?' }));
    expect(onDelete).toHaveBeenCalledWith('a');
  });

  it('renames only to a new, non-blank title', () => {
    const onRename = vi.fn();
    renderSidebar({}, { onRename });
    for (const typed of ['Primeira', '   ', 'Outra']) {
      fireEvent.click(within(openMenuOf('Primeira')).getByRole('menuitem', { name: 'Renomear' }));
      const field = screen.getByRole('textbox', { name: 'Novo título da conversa' });
      fireEvent.change(field, { target: { value: typed } });
      fireEvent.blur(field);
    }
    expect(onRename.mock.calls).toEqual([['a', 'Outra']]);
  });

  it('offers "Novo grupo" without groups and "Mover para grupo" with them', () => {
    const onMoveToGroup = vi.fn();
    const { unmount } = renderSidebar({}, { onCreateGroup: vi.fn(), onMoveToGroup });
    expect(within(openMenuOf('Primeira')).queryByRole('menuitem', { name: /Mover para grupo/ })).toBeNull();
    expect(screen.getByRole('menuitem', { name: 'Novo grupo' })).toBeTruthy();
    unmount();
    renderSidebar({ groups: [group('g1', 'Casa')] }, { onCreateGroup: vi.fn(), onMoveToGroup });
    const menu = openMenuOf('Primeira');
    expect(within(menu).queryByRole('menuitem', { name: 'Novo grupo' })).toBeNull();
    fireEvent.click(within(menu).getByRole('menuitem', { name: /Mover para grupo/ }));
    fireEvent.click(within(menu).getByRole('menuitem', { name: 'Casa' }));
    expect(onMoveToGroup).toHaveBeenCalledWith('a', 'g1');
  });

  it('closes the conversation menu when the page scrolls', () => {
    renderSidebar();
    openMenuOf('Segunda');
    act(() => void fireEvent.scroll(document.querySelector('.vb-conversation-list')!));
    expect(document.querySelector('.vb-ctx-menu:not([data-a-sair] *)')).toBeNull();
  });

  it('remembers the collapsed column, and opening the search expands it', () => {
    localStorage.setItem('vb-sidebar-collapsed', '1');
    const { container, rerender } = renderSidebar({ renderHeader: ({ toggle }) => <button onClick={toggle}>alternar</button> });
    const aside = container.querySelector('aside')!;
    expect(aside.classList.contains('vb-sidebar-collapsed')).toBe(true);
    rerender(
      <PlatformProvider adapter={platform}>
        <Sidebar
          conversations={[]}
          user={{ email: 'a@b.pt' }}
          searchOpen
          onNewChat={vi.fn()}
          onSignOut={vi.fn()}
          handlers={{ onToggleSearch: vi.fn(), onSearch: vi.fn() }}
        />
      </PlatformProvider>,
    );
    expect(aside.classList.contains('vb-sidebar-collapsed')).toBe(false);
    expect(localStorage.getItem('vb-sidebar-collapsed')).toBe('0');
  });

  it('writes its shortcut marks the Linux way under a Linux platform', () => {
    vi.spyOn(navigator, 'platform', 'get').mockReturnValue('Linux x86_64');
    const { container } = renderSidebar({ searchOpen: true, onOpenGlobalSearch: vi.fn() });
    expect([...container.querySelectorAll('kbd')].map((mark) => mark.textContent)).toEqual(['Ctrl+Shift+O', 'Ctrl+K']);
    expect(screen.getByRole('button', { name: /Procurar nas mensagens/ }).title).toBe('Atalho: Ctrl+K');
    expect(container.innerHTML).not.toMatch(/[⌘⇧↵]/);
  });

  it.each([
    ['no conversation at all', {}, 'Ainda não há conversas.'],
    ['an empty archived view', { showArchived: true }, 'Sem conversas arquivadas.'],
    ['a search that matches nothing', { searchOpen: true, searchText: 'zzz' }, 'Nenhuma conversa encontrada.'],
    ['a search in the archived view that matches nothing', { showArchived: true, searchText: 'zzz' }, 'Nenhuma conversa encontrada.'],
  ] as const)('says what an empty list means: %s', (_, props, text) => {
    const { container } = renderSidebar({ conversations: [], ...props }, { onToggleArchived: vi.fn() });
    expect(container.querySelector('.vb-sidebar-empty')?.textContent).toBe(text);
    if ('showArchived' in props) expect(screen.getByRole('button', { name: 'Arquivadas' })).toBeTruthy();
  });
});

describe('a long list', () => {
  it('draws the pinned rows first, then the dated ones, within one budget; each group within it too', () => {
    const list = [
      ...Array.from({ length: 5 }, (_, i) => conv(`g${i}`, { groupId: 'g1' })),
      ...Array.from({ length: 4 }, (_, i) => conv(`d${i}`)),
      conv('p', { pinned: true }),
    ];
    const { layout, hidden } = drawnLayout(sidebarLayout(list, [group('g1')], null), 3);
    expect(layout.pinned.map((c) => c.id)).toEqual(['p']);
    expect(layout.sections.flatMap((section) => section.items.map((c) => c.id))).toEqual(['d0', 'd1']);
    expect(layout.byGroup.get('g1')).toHaveLength(3);
    expect(hidden).toBe(2);
  });

  it('offers "Mostrar mais" while rows wait, and the next page only once every row is drawn', () => {
    const list = Array.from({ length: rowsPerDraw + 1 }, (_, i) => conv(`c${i}`));
    renderSidebar({ conversations: list, hasMore: true }, { onLoadMore: vi.fn() });
    const rows = () => document.querySelectorAll('.vb-conversation-row').length;
    expect(rows()).toBe(rowsPerDraw);
    expect(screen.queryByRole('button', { name: 'Carregar mais' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Mostrar mais (1)' }));
    expect(rows()).toBe(rowsPerDraw + 1);
    expect(screen.getByRole('button', { name: 'Carregar mais' })).toBeTruthy();
  }, 30_000);
});
