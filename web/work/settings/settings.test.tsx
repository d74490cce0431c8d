import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { TransportProvider } from '../../app/providers';
import { FakeService, FakeTransport, jsonResponse } from '../../test/fake-service';
import type { SavedBrowserSession, SavedSessionsGroup, WorkPreferencesRecord } from '../client/work-group';
import { heldReply, renderWithWork } from '../../test/work-render';
import { SavedSessionsPage } from './SavedSessionsPage';
import { WorkPreferences } from './WorkPreferences';

const record: WorkPreferencesRecord = {
  notificar: false,
  modoAprovacao: 'manual',
  sites: [{ origem: 'https://loja.pt' }],
};

function preferences(initial: WorkPreferencesRecord, parte?: 'notificacoes') {
  const service = new FakeService().on('GET', '/api/work/preferences', () => jsonResponse(initial));
  renderWithWork(<WorkPreferences parte={parte} />, service);
  const patches = () => service.requests.filter((r) => r.method === 'PATCH').map((r) => r.body);
  return { service, patches, user: userEvent.setup() };
}

describe('WorkPreferences', { timeout: 20_000 }, () => {
  it('sends one key per change and shows it only when the service answers', async () => {
    const { service, patches, user } = preferences(record);
    const automatic = await screen.findByRole('radio', { name: /^Automático/ });
    const held = heldReply({ ...record, modoAprovacao: 'automatico' });
    service.on('PATCH', '/api/work/preferences', held.handler);
    await user.click(automatic);
    expect(patches()).toEqual([{ modoAprovacao: 'automatico' }]);
    expect(automatic).toHaveProperty('checked', false);
    expect(screen.getAllByRole('radio').every((radio) => (radio as HTMLInputElement).disabled)).toBe(true);
    held.release();
    await waitFor(() => expect(automatic).toHaveProperty('checked', true));
    expect(screen.getByRole('radiogroup', { name: 'Modo de aprovação' })).toBeTruthy();
  });

  it('reads a missing plan choice as on, and revokes a site by its full origin', async () => {
    const { service, patches, user } = preferences(record);
    service.on('PATCH', '/api/work/preferences', (request) =>
      jsonResponse('removerSite' in (request.body as object) ? { ...record, sites: [] } : { ...record, ...(request.body as object) }),
    );
    const plan = await screen.findByRole('switch', { name: /Planear antes de agir/ });
    expect(plan).toHaveProperty('checked', true);
    await user.click(plan);
    const site = screen.getByRole('button', { name: 'Revogar https://loja.pt' });
    expect(site.closest('li')?.textContent).toBe('loja.pt Revogar');
    await user.click(site);
    await waitFor(() => expect(patches()).toEqual([{ planoAntes: 'automatico' }, { removerSite: 'https://loja.pt' }]));
    expect(await screen.findByText(/^Nenhum\. Numa aprovação/)).toBeTruthy();
  });

  it('lists connector tools only when the record has them', async () => {
    const { user, patches, service } = preferences({
      ...record,
      ferramentas: [{ servidor: 'gh', servidorNome: 'GitHub', ferramenta: 'create_issue' }],
    });
    service.on('PATCH', '/api/work/preferences', () => jsonResponse({ ...record, ferramentas: [] }));
    await user.click(await screen.findByRole('button', { name: 'Revogar GitHub create_issue' }));
    expect(await screen.findByText(/^Nenhuma\. Numa aprovação de uma ferramenta/)).toBeTruthy();
    expect(patches()).toEqual([{ removerFerramenta: { servidor: 'gh', ferramenta: 'create_issue' } }]);
    expect(screen.getByText('Ferramentas de conectores')).toBeTruthy();
  });

  it('keeps the record when a change fails, and shows the notifications part alone', async () => {
    const { service, user } = preferences(record, 'notificacoes');
    service.on('PATCH', '/api/work/preferences', () => jsonResponse({ error: 'x' }, { status: 500 }));
    const notify = await screen.findByRole('switch', { name: /Avisos do VeboWork no telemóvel/ });
    expect(screen.queryByText('Modo de aprovação')).toBeNull();
    expect(screen.queryByText('Ferramentas de conectores')).toBeNull();
    await user.click(notify);
    expect((await screen.findByRole('alert')).textContent).toBe('Não foi possível guardar.');
    expect(notify).toHaveProperty('checked', false);
    expect(service.last().body).toEqual({ notificar: true });
  });

  it('shows a load failure in place of the block, and nothing without the preference members', async () => {
    renderWithWork(<WorkPreferences />, new FakeService().on('GET', '/api/work/preferences', () => jsonResponse({}, { status: 500 })));
    const failed = await screen.findByRole('alert');
    expect([failed.textContent, failed.className]).toEqual(['Não foi possível carregar as definições do VeboWork.', 'vb-def-nota']);
    const { container } = render(
      <TransportProvider transport={new FakeTransport(new FakeService())}>
        <WorkPreferences />
      </TransportProvider>,
    );
    expect(container.innerHTML).toBe('');
  });
});

function savedSessions(
  list: SavedBrowserSession[],
  overrides: Partial<{ [K in keyof SavedSessionsGroup]: ReturnType<typeof vi.fn<SavedSessionsGroup[K]>> }> = {},
) {
  const api = {
    list: vi.fn<SavedSessionsGroup['list']>(async () => list.map((s) => ({ ...s }))),
    update: vi.fn<SavedSessionsGroup['update']>(async () => {}),
    remove: vi.fn<SavedSessionsGroup['remove']>(async () => {}),
    ...overrides,
  };
  render(<SavedSessionsPage api={api} className="vb-def-bloco" />);
  return { api, user: userEvent.setup() };
}

const shop: SavedBrowserSession = {
  id: 's1',
  origin: 'https://www.loja.pt',
  enabled: true,
  updatedAt: '2026-03-05T10:00:00Z',
  expiresAt: '2026-04-04T10:00:00Z',
  lastUsedAt: null,
  cookieCount: 1,
};

describe('SavedSessionsPage', { timeout: 20_000 }, () => {
  it('describes each saved site by its host, dates and cookies', async () => {
    savedSessions([shop, { ...shop, id: 's2', origin: 'não é url', lastUsedAt: '2026-03-06T10:00:00Z', cookieCount: 4 }]);
    const section = screen.getByRole('region', { name: 'Sessões guardadas' });
    expect(section.className).toBe('vb-work-sessions vb-def-bloco');
    const [first, second] = await within(section).findAllByRole('listitem');
    expect(within(first).getByText('www.loja.pt').tagName).toBe('STRONG');
    const line = (row: HTMLElement) => row.querySelector('.vb-def-nota')?.textContent;
    expect(line(first)).toMatch(/^Guardada a 5 mar\.? · expira a 4 abr\.? · ainda não usada · 1 cookie$/);
    expect(within(second).getByText('não é url').tagName).toBe('STRONG');
    expect(line(second)).toMatch(/ · usada a 6 mar\.? · 4 cookies$/);
  });

  it('switches a session at once, and restores the service’s value when that fails', async () => {
    let reload!: (list: SavedBrowserSession[]) => void;
    const list = vi
      .fn<() => Promise<SavedBrowserSession[]>>()
      .mockResolvedValueOnce([shop])
      .mockReturnValueOnce(new Promise((resolve) => (reload = resolve)));
    const { api, user } = savedSessions([], { list, update: vi.fn(() => Promise.reject(new Error('no'))) });
    const toggle = await screen.findByRole('switch', { name: 'Usar a sessão de www.loja.pt em tarefas novas' });
    await user.click(toggle);
    expect(toggle).toHaveProperty('checked', false);
    expect(api.update).toHaveBeenCalledWith('s1', false);
    expect((await screen.findByRole('alert')).textContent).toBe('Não foi possível alterar a sessão.');
    expect(toggle).toHaveProperty('checked', false);
    reload([shop]);
    await waitFor(() => expect(screen.queryByRole('alert')).toBeNull());
    expect(toggle).toHaveProperty('checked', true);
  });

  it('deletes in two steps, and keeps the row when the delete fails', async () => {
    const { api, user } = savedSessions([shop, { ...shop, id: 's2', origin: 'https://b.pt' }]);
    await user.click(await screen.findByRole('button', { name: 'Apagar a sessão de www.loja.pt' }));
    await user.click(screen.getByRole('button', { name: 'Cancelar' }));
    expect(api.remove).not.toHaveBeenCalled();
    await user.click(screen.getByRole('button', { name: 'Apagar a sessão de www.loja.pt' }));
    await user.click(screen.getByRole('button', { name: 'Apagar sessão' }));
    await waitFor(() => expect(screen.queryByText('www.loja.pt')).toBeNull());
    expect(api.remove).toHaveBeenCalledWith('s1');

    api.remove.mockRejectedValueOnce(new Error('no'));
    await user.click(screen.getByRole('button', { name: 'Apagar a sessão de b.pt' }));
    await user.click(screen.getByRole('button', { name: 'Apagar sessão' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Não foi possível apagar a sessão.');
    expect(screen.getByRole('button', { name: 'Apagar sessão' })).toBeTruthy();
  });

  it('shows a failed first load as an empty list with the error', async () => {
    savedSessions([], { list: vi.fn(() => Promise.reject(new Error('no'))) });
    expect((await screen.findByRole('alert')).textContent).toBe('Não foi possível carregar as sessões guardadas.');
    expect(screen.getByText('Ainda não guardaste nenhuma sessão.')).toBeTruthy();
  });
});
