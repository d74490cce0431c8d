import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { TransportProvider } from '../../app/providers';
import { FakeService, FakeTransport, jsonResponse, type RecordedRequest } from '../../test/fake-service';
import { workGroupOf } from '../client/work-group';
import { renderWithWork } from '../../test/work-render';
import { sessionTime } from './SessionsList';
import { WorkTasksPanel } from './WorkTasksPanel';

const session = (n: number, fields: Record<string, unknown> = {}) => ({
  id: `ws${n}`,
  conversationId: `c${n}`,
  titulo: `Tarefa ${n}`,
  estado: 'done',
  atualizadaEm: '2026-03-01T10:00:00Z',
  ...fields,
});

function setup(pages: (request: RecordedRequest) => unknown, props: { separadorInicial?: 'sessoes' | 'agendadas' } = {}) {
  const service = new FakeService()
    .on('GET', '/api/work/sessions', (request) => jsonResponse(pages(request)))
    .on('GET', '/api/work/schedules', () => jsonResponse({ agendamentos: [], limites: { max: 5, intervaloMinimoMin: 30 } }));
  const onClose = vi.fn();
  const onOpen = vi.fn();
  renderWithWork(<WorkTasksPanel onClose={onClose} onOpen={onOpen} {...props} />, service);
  const queries = () => service.requests.filter((r) => r.path === '/api/work/sessions').map((r) => r.query.toString());
  return { service, onClose, onOpen, queries, user: userEvent.setup() };
}

describe('WorkTasksPanel', { timeout: 20_000 }, () => {
  it('is a dialog with the close button focused, closed by Escape or the backdrop', async () => {
    const { onClose } = setup(() => ({ sessoes: [], nextCursor: null }));
    const dialog = screen.getByRole('dialog', { name: 'Tarefas' });
    expect(document.activeElement).toBe(within(dialog).getByRole('button', { name: 'Fechar' }));
    fireEvent.mouseDown(dialog);
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(document, { key: 'Escape' });
    fireEvent.mouseDown(dialog.parentElement!);
    expect(onClose).toHaveBeenCalledTimes(2);
    expect(await screen.findByText('Ainda não há tarefas. Muda a conversa para Work e descreve o que queres feito.')).toBeTruthy();
  });

  it('pages the sessions with a cursor, appending, and starts again on a filter change', async () => {
    const { queries, user } = setup((request) =>
      request.query.get('filtro') === 'a_espera'
        ? { sessoes: [], nextCursor: null }
        : request.query.get('cursor') === 'ws20'
          ? { sessoes: [session(21)], nextCursor: null }
          : { sessoes: Array.from({ length: 20 }, (_, i) => session(i + 1)), nextCursor: 'ws20' },
    );
    await screen.findByText('Tarefa 20');
    await user.click(screen.getByRole('button', { name: 'Mostrar mais' }));
    await screen.findByText('Tarefa 21');
    expect(screen.getAllByRole('listitem')).toHaveLength(21);
    expect(screen.queryByRole('button', { name: 'Mostrar mais' })).toBeNull();
    const filters = screen.getByRole('group', { name: 'Filtrar tarefas' });
    await user.click(within(filters).getByRole('button', { name: 'À espera de ti' }));
    expect(within(filters).getByRole('button', { name: 'À espera de ti' }).getAttribute('aria-pressed')).toBe('true');
    expect(await screen.findByText('Nenhuma tarefa neste filtro.')).toBeTruthy();
    expect(queries()).toEqual(['filtro=todas', 'filtro=todas&cursor=ws20', 'filtro=a_espera']);
  });

  it('opens a session’s conversation and tells its state, reason and runs', async () => {
    const { onOpen, user } = setup(() => ({
      sessoes: [
        session(1, { estado: 'a_espera', motivo: 'aprovacao', execucoes: 3 }),
        session(2, { estado: 'running', conversationId: null }),
        session(3, { estado: 'estranho' }),
      ],
      nextCursor: null,
    }));
    const [waiting, running, odd] = await screen.findAllByRole('listitem');
    expect(waiting.textContent).toContain('Precisa da tua aprovação · 3 execuções');
    expect(running.textContent).toContain('A decorrer');
    expect(within(running).getByRole('button', { name: /^Tarefa 2/ })).toHaveProperty('disabled', true);
    expect(odd.textContent).toContain('estranho');
    await user.click(within(waiting).getByRole('button', { name: /^Tarefa 1/ }));
    expect(onOpen).toHaveBeenCalledWith('c1');
  });

  it('opens a session’s audit log under its item, one at a time', async () => {
    const { service, user } = setup(() => ({ sessoes: [session(1), session(2, { estado: 'running' })], nextCursor: null }));
    service
      .on('GET', '/api/work/sessions/ws1/audit', () => jsonResponse({ entradas: [{ kind: 'decision', decision: 'deny', by: 'revisor' }] }))
      .on('GET', '/api/work/sessions/ws2/audit', () => jsonResponse({ entradas: [] }));
    await user.click(await screen.findByRole('button', { name: 'Registo de Tarefa 1' }));
    const log = await screen.findByRole('list', { name: 'Registo da tarefa' });
    expect(log.textContent).toBe('Decisãorecusada · revisor automático');
    await user.click(screen.getByRole('button', { name: 'Registo de Tarefa 2' }));
    expect(await screen.findByText(/^Ainda não há ações registadas/)).toBeTruthy();
    expect(screen.queryByRole('list', { name: 'Registo da tarefa' })).toBeNull();
  });

  it('offers to try again after a failed load, and reloads when the window comes back', async () => {
    let fail = true;
    const { queries, user } = setup(() => {
      if (fail) throw new Error('down');
      return { sessoes: [session(1)], nextCursor: null };
    });
    expect((await screen.findByRole('alert')).textContent).toContain('Não foi possível carregar as tarefas.');
    fail = false;
    await user.click(screen.getByRole('button', { name: 'Tentar novamente' }));
    await screen.findByText('Tarefa 1');
    act(() => void window.dispatchEvent(new Event('online')));
    await waitFor(() => expect(queries()).toHaveLength(3));
  });

  it('starts on the schedules tab when asked', async () => {
    const { user } = setup(() => ({ sessoes: [], nextCursor: null }), { separadorInicial: 'agendadas' });
    expect(screen.getByRole('tab', { name: 'Agendadas' }).getAttribute('aria-selected')).toBe('true');
    expect(await screen.findByText('0 de 5 ativas · no máximo uma execução a cada 30 min')).toBeTruthy();
    await user.click(screen.getByRole('tab', { name: 'Sessões' }));
    expect(await screen.findByRole('group', { name: 'Filtrar tarefas' })).toBeTruthy();
  });

  it('shows only the sessions when the service has no schedules', async () => {
    const service = new FakeService().on('GET', '/api/work/sessions', () => jsonResponse({ sessoes: [], nextCursor: null }));
    const transport = new FakeTransport(service);
    const { agendamentos: _schedules, ...work } = workGroupOf(transport);
    Object.assign(transport, { work });
    render(
      <TransportProvider transport={transport}>
        <WorkTasksPanel onClose={() => {}} onOpen={() => {}} separadorInicial="agendadas" />
      </TransportProvider>,
    );
    expect(screen.queryByRole('tablist')).toBeNull();
    expect(await screen.findByRole('group', { name: 'Filtrar tarefas' })).toBeTruthy();
  });
});

describe('sessionTime', () => {
  const now = Date.parse('2026-03-27T12:00:00Z');
  it.each([
    ['today, by the clock', '2026-03-27T09:05:00Z', /^09:05$/],
    ['this week, by the weekday', '2026-03-24T09:05:00Z', /^ter/],
    ['older, by the day and month', '2026-03-01T09:05:00Z', /^1 mar\.?$/],
    ['nothing for a bad time', 'ontem', /^$/],
  ])('tells a time %s', (_name, iso, shown) => {
    expect(sessionTime(iso, now)).toMatch(shown);
  });
});
