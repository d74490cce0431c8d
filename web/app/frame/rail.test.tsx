import { fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { ConversationSummary } from '../api-types';
import { AppRail } from './AppRail';
import { railCollapsedKey } from './rail-collapsed';
import { RailRecents } from './RailRecents';
import { groupByRecency } from './recency';
import type { AppShell } from './shell';

const now = new Date(2026, 4, 10, 15, 30).getTime();
const midnight = new Date(2026, 4, 10).getTime();
const day = 86_400_000;

function conversa(id: string, lastMessageAt: string | null, extra: Partial<ConversationSummary> = {}): ConversationSummary {
  return { id, title: id, pinned: false, groupId: null, lastMessageAt, ...extra };
}
const iso = (ms: number) => new Date(ms).toISOString();

describe('groupByRecency', () => {
  it('groups by local day boundaries, pins first, archived never', () => {
    const list = [
      conversa('hoje', iso(midnight)),
      conversa('ontem', iso(midnight - 60_000)),
      conversa('seis-dias', iso(midnight - 6 * day)),
      conversa('antiga', iso(midnight - 6 * day - 1)),
      conversa('fixada', iso(midnight - 90 * day), { pinned: true }),
      conversa('arquivada', iso(midnight), { pinned: true, archived: true }),
      conversa('sem-data', null),
      conversa('data-ilegivel', 'ontem à tarde'),
    ];
    expect(groupByRecency(list, now).map((g) => [g.title, g.conversas.map((c) => c.id)])).toEqual([
      ['Fixadas', ['fixada']],
      ['Hoje', ['hoje']],
      ['Ontem', ['ontem']],
      ['Últimos 7 dias', ['seis-dias']],
      ['Mais antigas', ['antiga', 'sem-data', 'data-ilegivel']],
    ]);
  });
});

describe('RailRecents', () => {
  function recents(conversas: ConversationSummary[], procurar: string | null) {
    const onProcurar = vi.fn();
    render(<RailRecents conversas={conversas} procurar={procurar} onProcurar={onProcurar} onAbrir={() => {}} />);
    return onProcurar;
  }

  it('finds a title by a trimmed, capitalised query, and says when nothing matches', () => {
    recents([conversa('Receitas de bacalhau', iso(now)), conversa('Outra', iso(now))], '  BACALHAU ');
    expect(within(screen.getByRole('navigation')).getAllByRole('button').map((b) => b.textContent)).toEqual(['Receitas de bacalhau']);
    expect(document.activeElement).toBe(screen.getByRole('textbox', { name: 'Procurar conversas' }));
  });

  it.each([
    [[conversa('a', iso(now))], 'zzz', 'Nenhuma conversa encontrada.'],
    [[], null, 'Ainda não há conversas.'],
  ])('shows the empty line', (list, query, text) => {
    recents(list, query);
    expect(screen.getByText(text).className).toBe('vb-sidebar-empty');
  });

  it('closes the search on Escape', () => {
    const onProcurar = recents([], '');
    fireEvent.keyDown(screen.getByRole('textbox'), { key: 'Escape' });
    expect(onProcurar).toHaveBeenCalledWith(null);
  });
});

describe('AppRail', () => {
  const shell = (over: Partial<AppShell> = {}): AppShell => ({
    activePath: '/library',
    user: { name: 'Ana', email: 'ana@x.pt' },
    onNavigate: vi.fn(),
    onSignOut: vi.fn(),
    conversas: [conversa('c1', iso(Date.now()))],
    ...over,
  });

  it('keeps the collapsed choice for the next rail, and navigates from its links and rows', () => {
    const first = shell();
    const { unmount } = render(<AppRail shell={first} />);
    expect(screen.getByRole('button', { name: 'Biblioteca' }).getAttribute('aria-current')).toBe('page');
    fireEvent.click(screen.getByRole('button', { name: 'Ocultar menu lateral' }));
    expect(localStorage.getItem(railCollapsedKey)).toBe('1');
    fireEvent.click(screen.getByRole('button', { name: 'c1' }));
    fireEvent.click(screen.getByRole('button', { name: 'Code' }));
    fireEvent.click(screen.getByRole('button', { name: /Abrir menu da conta/ }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Personalização' }));
    expect(vi.mocked(first.onNavigate).mock.calls.map(([path]) => path)).toEqual([
      '/chat/c1',
      '/code',
      '/settings#personalization',
    ]);
    unmount();
    render(<AppRail shell={shell()} />);
    expect(screen.getByRole('complementary').className).toBe('vb-app-rail is-collapsed');
  });

  it('shows given actions and children in place of the links and the recent conversations', () => {
    render(
      <AppRail shell={shell({ activePath: '/code' })} actions={<button type="button">Nova sessão</button>}>
        <p>projeto-a</p>
      </AppRail>,
    );
    expect(within(screen.getByRole('navigation', { name: 'Páginas' })).getByRole('button').textContent).toBe('Nova sessão');
    expect(screen.getByText('projeto-a').parentElement?.className).toBe('vb-rail-projects');
    expect(screen.queryByRole('navigation', { name: 'Conversas' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Code' }).getAttribute('aria-current')).toBe('page');
  });

  it('opens and closes the search from the links', () => {
    render(<AppRail shell={shell()} />);
    const search = screen.getByRole('button', { name: 'Pesquisar' });
    fireEvent.click(search);
    expect(search.getAttribute('aria-expanded')).toBe('true');
    expect(screen.getByRole('textbox', { name: 'Procurar conversas' })).toBeTruthy();
    fireEvent.click(search);
    expect(screen.queryByRole('textbox')).toBeNull();
  });
});
