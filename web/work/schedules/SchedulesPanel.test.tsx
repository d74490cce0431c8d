import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TransportProvider, type PlatformAdapter } from '../../app/providers';
import { FakeService, FakeTransport, jsonResponse } from '../../test/fake-service';
import type { Schedule } from '../client/schedule-records';
import { heldReply, renderWithWork } from '../../test/work-render';
import { SchedulesPanel } from './SchedulesPanel';

function schedule(id: string, fields: Partial<Schedule> = {}): Schedule {
  return {
    id,
    titulo: `Tarefa ${id}`,
    objetivo: 'Faz isto.',
    gatilho: { cron: '30 8 * * 1-5', fusoHorario: 'Europe/Lisbon' },
    modoAprovacao: 'automatico',
    marca: 'lirvo',
    sites: [],
    conectores: null,
    avisos: { fim: true, precisaDeMim: true },
    politicaSessao: 'nova',
    estado: 'ativo',
    descricao: 'Dias úteis às 8h30',
    proximaEm: '2026-03-30T07:30:00Z',
    ...fields,
  };
}

const limits = { max: 5, intervaloMinimoMin: 60 };

function setup(list: Schedule[], platform?: PlatformAdapter) {
  const service = new FakeService()
    .on('GET', '/api/work/schedules', () => jsonResponse({ agendamentos: list, limites: limits }))
    .on('GET', /\/runs$/, () => jsonResponse({ execucoes: [], nextCursor: null }));
  const onOpen = vi.fn();
  renderWithWork(<SchedulesPanel onOpen={onOpen} />, service, platform);
  return { service, onOpen, user: userEvent.setup() };
}

const item = (title: string) => screen.getByText(title).closest('li')!;
const requestsTo = (service: FakeService, method: string, path: RegExp) =>
  service.requests.filter((r) => r.method === method && path.test(r.path));

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(Date.UTC(2026, 2, 27, 12));
});
afterEach(() => vi.useRealTimers());

describe('SchedulesPanel', { timeout: 20_000 }, () => {
  it('lists the schedules with their limits, states, zones, next and last runs', async () => {
    setup([
      schedule('a1', { ultimoResultado: 'concluida', ultimaEm: '2026-03-27T07:30:00Z' }),
      schedule('a2', { estado: 'pendente', proximaEm: null, gatilho: { cron: '0 9 * * *', fusoHorario: 'America/Sao_Paulo' }, descricao: 'Todos os dias às 9h' }),
      schedule('a3', { estado: 'erro', proximaEm: null }),
    ]);
    expect(await screen.findByText('1 de 5 ativas · no máximo uma execução a cada 1 h')).toBeTruthy();
    const [first, second, third] = screen.getAllByRole('listitem');
    expect(first.dataset.estado).toBe('ativo');
    expect(first.textContent).toMatch(/Ativa · Dias úteis às 8h30Próxima: \S+ 30\/03,? 08:30 · Última: concluída \(\S+ 27\/03,? 07:30\)/);
    expect(second.textContent).toContain('Por confirmar · Todos os dias às 9h (America/Sao_Paulo)');
    expect(second.textContent).toContain('Proposta pelo agente — confirma para começar.');
    expect(within(second).queryByRole('button', { name: /Executar agora/ })).toBeNull();
    expect(within(second).getByRole('button', { name: /Confirmar/ })).toBeTruthy();
    expect(third.textContent).toContain('Pausada por erros · Dias úteis às 8h30Sem próxima execução');
    expect(within(third).getByRole('button', { name: /Retomar/ })).toBeTruthy();
  });

  it('runs one action at a time and replaces the schedule with the reply', async () => {
    const { service, user } = setup([schedule('a1'), schedule('a2')]);
    await screen.findByText('Tarefa a1');
    const held = heldReply({ agendamento: schedule('a1', { estado: 'pausado', proximaEm: null }) });
    service.on('PATCH', '/api/work/schedules/a1', held.handler);
    await user.click(within(item('Tarefa a1')).getByRole('button', { name: /Pausar/ }));
    const actions = within(item('Tarefa a1')).getByRole('group', { name: 'Ações de Tarefa a1' });
    expect(within(actions).getAllByRole('button').filter((b) => (b as HTMLButtonElement).disabled)).toHaveLength(4);
    expect(within(actions).getByRole('button', { name: 'Execuções' })).toHaveProperty('disabled', false);
    // Another schedule's action waits for none: it is refused while this one runs.
    await user.click(within(item('Tarefa a2')).getByRole('button', { name: /Executar agora/ }));
    expect(requestsTo(service, 'POST', /\/run$/)).toHaveLength(0);
    held.release();
    await waitFor(() => expect(within(item('Tarefa a1')).getByRole('button', { name: /Retomar/ })).toBeTruthy());
    expect(service.last().body).toEqual({ estado: 'pausado' });
    expect(item('Tarefa a1').textContent).toContain('Pausada · Dias úteis às 8h30Sem próxima execução');
  });

  it('runs a schedule now: a fresh request id, the notice, its runs opened and the list reloaded', async () => {
    const { service, user } = setup([schedule('a1')]);
    service.on('POST', '/api/work/schedules/a1/run', () => jsonResponse({ execucao: { id: 'ex1' } }));
    await user.click(await screen.findByRole('button', { name: /Executar agora/ }));
    expect(await screen.findByRole('status')).toHaveProperty('textContent', '«Tarefa a1» está na fila. Avisamos-te quando terminar.');
    expect(requestsTo(service, 'POST', /\/run$/)[0].body).toEqual({ requestId: expect.stringMatching(/^[0-9a-f-]{36}$/) });
    await waitFor(() => expect(requestsTo(service, 'GET', /\/runs$/)).toHaveLength(1));
    expect(requestsTo(service, 'GET', /^\/api\/work\/schedules$/)).toHaveLength(2);
    expect(screen.getByRole('button', { name: 'Execuções' }).getAttribute('aria-expanded')).toBe('true');
  });

  it('deletes only after the confirmation, and shows a failure without losing the list', async () => {
    const { service, user } = setup([schedule('a1'), schedule('a2')]);
    await screen.findByText('Tarefa a1');
    service.on('DELETE', '/api/work/schedules/a1', () => new Response(null, { status: 204 }));
    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true);
    await user.click(screen.getByRole('button', { name: 'Apagar Tarefa a1' }));
    expect(confirm).toHaveBeenCalledWith('Apagar «Tarefa a1»? As conversas das execuções ficam.');
    expect(requestsTo(service, 'DELETE', /./)).toHaveLength(0);
    await user.click(screen.getByRole('button', { name: 'Apagar Tarefa a1' }));
    await waitFor(() => expect(screen.queryByText('Tarefa a1')).toBeNull());

    service.on('PATCH', '/api/work/schedules/a2', () => jsonResponse({ error: 'Já tens 5 tarefas agendadas ativas.' }, { status: 409 }));
    await user.click(screen.getByRole('button', { name: /Pausar/ }));
    expect((await screen.findByRole('alert')).textContent).toBe('Já tens 5 tarefas agendadas ativas.');
    expect(screen.getByText('Tarefa a2')).toBeTruthy();
  });

  it('opens the form in place of the list and puts a new schedule first', async () => {
    const { service, user } = setup([schedule('a1')]);
    service.on('POST', '/api/work/schedules', (request) =>
      jsonResponse({ agendamento: schedule('a9', { ...(request.body as object), titulo: 'Nova' }) }, { status: 201 }),
    );
    await user.click(await screen.findByRole('button', { name: /Nova tarefa agendada/ }));
    fireEvent.change(screen.getByRole('textbox', { name: 'Título' }), { target: { value: 'Nova' } });
    fireEvent.change(screen.getByRole('textbox', { name: 'O que o agente deve fazer' }), { target: { value: 'Faz a nova.' } });
    await user.click(screen.getByRole('button', { name: 'Criar tarefa agendada' }));
    expect((await screen.findByRole('status')).textContent).toBe('«Nova» agendada: dias úteis às 8h30.');
    expect(screen.getAllByRole('listitem').map((li) => li.querySelector('.vb-schedule-title')?.textContent)).toEqual(['Nova', 'Tarefa a1']);
  });

  it('shows the runs with their files and conversations', async () => {
    const saveBlob = vi.fn(async () => {});
    const { service, onOpen, user } = setup([schedule('a1')], { navigate() {}, replaceUrl() {}, copyText: async () => {}, saveBlob });
    service
      .on('GET', '/api/work/schedules/a1/runs', () =>
        jsonResponse({
          execucoes: [
            { id: 'e2', agendadaPara: '2026-03-27T08:00:00Z', manual: true, resultado: 'concluida', detalhe: 'Três novidades.', ficheiros: [{ id: 'f1', nome: 'resumo.md', url: '/api/work/files/f1' }, { id: 'f2', nome: 'falta.csv', url: '/api/work/files/f2' }], conversationId: 'c7' },
            { id: 'e1', agendadaPara: '2026-03-26T07:30:00Z', manual: false, resultado: 'erro', detalhe: '', ficheiros: [], conversationId: null },
          ],
        }),
      )
      .on('GET', '/api/work/files/f1', () => new Response('# Resumo'))
      .on('GET', '/api/work/files/f2', () => jsonResponse({ error: 'Não encontrado.' }, { status: 404 }));
    await user.click(await screen.findByRole('button', { name: 'Execuções' }));
    const runs = await screen.findByRole('list', { name: 'Execuções' });
    const [manual, scheduled] = within(runs).getAllByRole('listitem');
    expect(manual.textContent).toMatch(/^\S+ 27\/03,? 08:00 · manualConcluídaTrês novidades\.2 ficheiros prontos/);
    expect(scheduled.dataset.resultado).toBe('erro');
    expect(within(scheduled).queryByRole('button', { name: 'Abrir' })).toBeNull();
    await user.click(within(manual).getByRole('button', { name: 'Abrir' }));
    expect(onOpen).toHaveBeenCalledWith('c7');
    await user.click(within(manual).getByRole('button', { name: 'Descarregar resumo.md' }));
    await waitFor(() => expect(saveBlob).toHaveBeenCalled());
    const [blob, name] = saveBlob.mock.calls[0] as unknown as [Blob, string];
    expect([await blob.text(), name]).toEqual(['# Resumo', 'resumo.md']);
    await user.click(within(manual).getByRole('button', { name: 'Descarregar falta.csv' }));
    expect((await within(manual).findByRole('alert')).textContent).toBe('Não foi possível descarregar falta.csv.');
  });

  it('says so when the service has no schedules', () => {
    render(
      <TransportProvider transport={new FakeTransport(new FakeService())}>
        <SchedulesPanel onOpen={() => {}} />
      </TransportProvider>,
    );
    expect(screen.getByText('Este servidor ainda não tem tarefas agendadas.')).toBeTruthy();
  });
});
