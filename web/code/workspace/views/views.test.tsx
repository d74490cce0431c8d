import { fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { ThreadItem } from '../thread-items';
import { DiffView } from './DiffView';
import { ProjectSidebar, type SessionEntry } from './ProjectSidebar';
import { StepGroup, StepLabel } from './Steps';
import { groupThread, keptEntries } from './Thread';

describe('the thread', () => {
  it('groups runs of tool steps and leaves every other item alone', () => {
    const items: ThreadItem[] = [
      { kind: 'user', text: 'olá' },
      { kind: 'tool', label: 'ler a', ok: true },
      { kind: 'tool', label: 'ler b' },
      { kind: 'assistant', text: 'x' },
      { kind: 'tool', label: '$ ls', ok: false },
    ];
    expect(groupThread(items).map((entry) => (entry.kind === 'steps' ? entry.steps.map((s) => s.label) : entry.item.kind))).toEqual([
      'user',
      ['ler a', 'ler b'],
      'assistant',
      ['$ ls'],
    ]);
  });

  describe('regrouped from where it changed', () => {
    const tool = (label: string, ok?: boolean): ThreadItem => (ok === undefined ? { kind: 'tool', label } : { kind: 'tool', label, ok });
    const start: ThreadItem[] = [
      { kind: 'user', text: 'olá' },
      tool('ler a', true),
      { kind: 'assistant', text: 'x' },
      tool('ler b', true),
      tool('ler c'),
    ];
    it.each<[string, (items: ThreadItem[]) => ThreadItem[]]>([
      ['a step joins the last group', (items) => [...items, tool('ler d')]],
      ['the last step ends', (items) => items.map((item, k) => (k === 4 ? tool('ler c', false) : item))],
      ['an answer follows the steps, then a step', (items) => [...items, { kind: 'assistant', text: 'y' }, tool('ler e')]],
      ['a row in the middle is replaced', (items) => items.map((item, k) => (k === 2 ? tool('ler z', true) : item))],
      ['the thread is cut short', (items) => items.slice(0, 2)],
      ['the thread is emptied', () => []],
    ])('%s: the same entries as grouping it whole, earlier ones untouched', (_, change) => {
      const earlier = groupThread(start);
      const copy = JSON.stringify(earlier);
      const items = change(start);
      const kept = keptEntries(start, earlier, items);
      const regrouped = groupThread(items, earlier, kept);
      expect(regrouped).toEqual(groupThread(items));
      expect(JSON.stringify(earlier)).toBe(copy);
      regrouped.slice(0, kept).forEach((entry, k) => expect(entry).toBe(earlier[k]));
    });

    it('keeps every entry before the last when only the end grows', () => {
      const earlier = groupThread(start);
      expect(keptEntries(start, earlier, [...start, tool('ler d')])).toBe(earlier.length - 1);
    });
  });

  it('lists two good steps loosely and folds a group with a failure under a heading', () => {
    const { container, unmount } = render(<StepGroup steps={[{ label: 'ler a', ok: true }, { label: 'ler b', ok: true }]} />);
    expect(container.querySelector('button')).toBeNull();
    expect(container.querySelectorAll('li')).toHaveLength(2);
    unmount();

    render(<StepGroup steps={[{ label: 'ler a', ok: true }, { label: '$ npm test', ok: false }]} />);
    const heading = screen.getByRole('button');
    expect(heading.textContent).toContain('2 passos');
    expect(heading.textContent).toContain('1 falhou');
    expect(heading.closest('.tem-falha')).not.toBeNull();
    expect(heading.getAttribute('aria-expanded')).toBe('false');
    expect(screen.queryAllByRole('listitem')).toHaveLength(0);
    fireEvent.click(heading);
    expect(screen.getAllByRole('listitem')).toHaveLength(2);
  });

  it.each([
    ['$ npm test', 'npm test', ''],
    ['ler src/a.ts', 'src/a.ts', 'ler '],
    ['lerdo coisas', null, 'lerdo coisas'],
    ['Plano', null, 'Plano'],
  ])('shows the label %j with %j in code style', (label, code, plain) => {
    const { container } = render(<StepLabel label={label} />);
    expect(container.querySelector('code')?.textContent ?? null).toBe(code);
    if (code === null) expect(container.textContent).toBe(plain);
    else expect(container.textContent?.startsWith(plain)).toBe(true);
  });
});

describe('DiffView', () => {
  const lines = (n: number, word: string) => Array.from({ length: n }, (_, k) => `${word} ${k}`).join('\n') + '\n';

  it('cuts a diff of 100 changed lines to 60 and offers all of them', () => {
    const { container } = render(<DiffView path="src/a.ts" before="" after={lines(100, 'linha')} />);
    expect(container.querySelectorAll('.vb-code-diff-line')).toHaveLength(60);
    fireEvent.click(screen.getByRole('button', { name: 'Ver as 100 linhas' }));
    expect(container.querySelectorAll('.vb-code-diff-line')).toHaveLength(100);
    fireEvent.click(screen.getByRole('button', { name: 'Mostrar menos' }));
    expect(container.querySelectorAll('.vb-code-diff-line')).toHaveLength(60);
  });

  it('shows the counts, the old and new numbers and a gap between hunks', () => {
    const before = lines(20, 'l');
    const after = before.replace('l 1\n', 'um\n').replace('l 18\n', 'dezoito\n');
    const { container } = render(<DiffView path="pasta/b.txt" before={before} after={after} />);
    expect(container.querySelector('.vb-code-diffstat')?.textContent).toBe('+2\u22122');
    expect(container.querySelector('.vb-code-path-dir')?.textContent).toBe('pasta/');
    expect(container.querySelectorAll('.vb-code-diff-gap')).toHaveLength(1);
    const added = container.querySelector('.vb-code-diff-line.is-adicionada');
    expect([...added!.children].map((c) => c.textContent)).toEqual(['', '2', '+', 'um']);
  });

  it('says when nothing changed', () => {
    render(<DiffView path="a" before="x" after="x" noHeading />);
    expect(screen.getByText('sem alterações')).toBeTruthy();
  });
});

describe('ProjectSidebar', () => {
  const now = Date.UTC(2026, 4, 20, 12);
  const sessions: SessionEntry[] = [
    { id: 's1', cwd: '/p/loja', title: 'Corrigir o carrinho', at: now - 3_600_000 },
    { id: 's2', cwd: '/p/loja', title: 'loja', at: Date.UTC(2026, 2, 3) },
    { id: 's3', cwd: '/p/blog', title: 'Novo tema', at: now - 60_000 },
  ];
  const handlers = { onOpenFolder: vi.fn(), onNewSession: vi.fn(), onShowSession: vi.fn(), onForgetFolder: vi.fn() };
  const sidebar = () =>
    render(
      <ProjectSidebar account="ana@x.pt" recents={[{ path: '/p/vazio', name: 'vazio', at: now - 10 * 86_400_000 }]} sessions={sessions} now={now} activeSessionId="s1" busy={false} {...handlers} />,
    );

  it('lists projects newest first with their sessions, titles and times', () => {
    sidebar();
    const names = [...document.querySelectorAll('.vb-code-project-name')].map((e) => e.textContent);
    expect(names).toEqual(['blog', 'loja', 'vazio']);
    const loja = within(screen.getByRole('list', { name: 'Sessões em loja' }));
    expect(loja.getAllByRole('button').map((b) => b.textContent)).toEqual(['Corrigir o carrinho1 h', 'Sessão de 3 de março11 sem']);
    expect(loja.getByRole('button', { current: true }).textContent).toContain('Corrigir o carrinho');
    fireEvent.click(screen.getByTitle('/p/vazio'));
    expect(handlers.onOpenFolder).toHaveBeenCalledWith('/p/vazio');
  });

  it('searches project names and session titles', () => {
    sidebar();
    fireEvent.click(screen.getByRole('button', { name: 'Procurar projetos e sessões' }));
    const field = screen.getByRole('textbox', { name: 'Procurar projetos e sessões' });
    expect(document.activeElement).toBe(field);
    fireEvent.change(field, { target: { value: ' CARRINHO ' } });
    expect([...document.querySelectorAll('.vb-code-session-title')].map((e) => e.textContent)).toEqual(['Corrigir o carrinho']);
    fireEvent.change(field, { target: { value: 'blog' } });
    expect([...document.querySelectorAll('.vb-code-session-title')].map((e) => e.textContent)).toEqual(['Novo tema']);
    fireEvent.change(field, { target: { value: 'nada disto' } });
    expect(screen.getByText('Nada encontrado.')).toBeTruthy();
    fireEvent.keyDown(field, { key: 'Escape' });
    expect(screen.queryByRole('textbox')).toBeNull();
  });
});
