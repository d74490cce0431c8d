import { fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeService, jsonResponse } from '../../test/fake-service';
import type { Schedule } from '../client/schedule-records';
import { renderWithWork } from '../../test/work-render';
import { ScheduleForm } from './ScheduleForm';

const existing: Schedule = {
  id: 'ag 1',
  titulo: 'Relatório',
  objetivo: 'Faz o relatório semanal.',
  gatilho: { cron: '15 7 * * 1', fusoHorario: 'Europe/Paris' },
  modoAprovacao: 'manual',
  marca: 'ruvel',
  sites: ['https://a.pt', 'https://b.pt'],
  conectores: ['github'],
  avisos: { fim: false, precisaDeMim: true },
  politicaSessao: 'continuar',
  estado: 'ativo',
  descricao: 'Todas as segundas-feiras às 7h15',
};

function setup(props: Partial<Parameters<typeof ScheduleForm>[0]> = {}) {
  const service = new FakeService()
    .on('POST', '/api/work/schedules', (request) => jsonResponse({ agendamento: { id: 'ag9', ...(request.body as object) } }, { status: 201 }))
    .on('PATCH', /^\/api\/work\/schedules\//, (request) => jsonResponse({ agendamento: { ...existing, ...(request.body as object) } }));
  const onGuardado = vi.fn();
  const onCancelar = vi.fn();
  renderWithWork(<ScheduleForm onGuardado={onGuardado} onCancelar={onCancelar} {...props} />, service);
  return { service, onGuardado, onCancelar };
}

// Sets a field's whole text at once, as a paste would.
const fill = (field: HTMLElement, text: string) => fireEvent.change(field, { target: { value: text } });

beforeEach(() => {
  // Friday 27 March 2026, noon in Lisbon: the next weekday runs cross the spring-forward Sunday.
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(Date.UTC(2026, 2, 27, 12));
});
afterEach(() => vi.useRealTimers());

describe('ScheduleForm', { timeout: 20_000 }, () => {
  it('creates a schedule with a trimmed body in the service order, after previewing it', async () => {
    const { service, onGuardado } = setup({ inicial: { origemSessionId: 'ws4', sites: [] } });
    expect(screen.getByRole('textbox', { name: 'Título' })).toBe(document.activeElement);
    fill(screen.getByRole('textbox', { name: 'Título' }), '  Resumo da manhã  ');
    fill(screen.getByRole('textbox', { name: 'O que o agente deve fazer' }), '  Resume as notícias.  ');
    fireEvent.click(screen.getByRole('radio', { name: 'Dias úteis às 8h30' }));
    fill(screen.getByRole('textbox', { name: 'Sites autorizados (opcional, um por linha)' }), 'https://a.pt, https://b.pt\n\nhttps://c.pt');
    fireEvent.click(screen.getByRole('radio', { name: /^Manual/ }));
    fireEvent.click(screen.getByRole('checkbox', { name: 'Quando uma execução termina' }));

    const preview = document.querySelector('.vb-schedule-preview')!;
    expect(preview.querySelector('strong')?.textContent).toBe('Dias úteis às 8h30');
    // Monday 30 March is already summer time: 8:30 in Lisbon.
    expect(preview.textContent).toMatch(/^Dias úteis às 8h30Próximas execuções: \S+ 30\/03,? 08:30 · \S+ 31\/03,? 08:30 · \S+ 01\/04,? 08:30$/);

    fireEvent.click(screen.getByRole('button', { name: 'Criar tarefa agendada' }));
    await waitFor(() => expect(onGuardado).toHaveBeenCalled());
    const sent = service.last();
    expect([sent.method, sent.path]).toEqual(['POST', '/api/work/schedules']);
    expect(JSON.stringify(sent.body)).toBe(
      JSON.stringify({
        titulo: 'Resumo da manhã',
        objetivo: 'Resume as notícias.',
        cron: '30 8 * * 1-5',
        fusoHorario: 'Europe/Lisbon',
        modoAprovacao: 'manual',
        marca: 'lirvo',
        sites: ['https://a.pt', 'https://b.pt', 'https://c.pt'],
        conectores: null,
        avisos: { fim: false, precisaDeMim: true },
        politicaSessao: 'nova',
        origemSessionId: 'ws4',
      }),
    );
    expect(onGuardado.mock.calls[0][0]).toMatchObject({ id: 'ag9', titulo: 'Resumo da manhã' });
  });

  it('blocks saving while the preview shows an error, and says why', async () => {
    const { service } = setup({ inicial: { titulo: 'T', objetivo: 'Faz isto.' } });
    fireEvent.click(screen.getByRole('radio', { name: 'Personalizado (cron)' }));
    const field = screen.getByRole('textbox', { name: 'Expressão cron (minuto hora dia mês dia-da-semana)' });
    expect(field).toHaveProperty('value', '0 9 * * *');
    fill(field, '61 * * * *');
    expect(field.getAttribute('aria-invalid')).toBe('true');
    expect(screen.getByRole('alert').textContent).toBe('O minuto tem de estar entre 0 e 59 (veio 61).');
    fireEvent.click(screen.getByRole('button', { name: 'Criar tarefa agendada' }));
    expect(screen.getAllByRole('alert').map((alert) => alert.textContent)).toEqual([
      'O minuto tem de estar entre 0 e 59 (veio 61).',
      'O minuto tem de estar entre 0 e 59 (veio 61).',
    ]);
    // An impossible date is valid but never runs.
    fill(field, '0 0 30 2 *');
    expect(document.querySelector('.vb-schedule-preview')?.textContent).toBe('No dia 30 em fevereiro às 0hPróximas execuções: —');
    expect(service.requests).toHaveLength(0);
  });

  it('edits an existing schedule in place, keeping its custom expression and zone', async () => {
    const { service, onGuardado } = setup({ existente: existing });
    expect(screen.getByRole('form', { name: 'Editar tarefa agendada' })).toBeTruthy();
    expect(screen.getByRole('radio', { name: 'Personalizado (cron)' })).toHaveProperty('checked', true);
    expect(screen.getByRole('combobox', { name: 'Fuso horário' })).toHaveProperty('value', 'Europe/Paris');
    expect(screen.getByRole('option', { name: 'Lisboa (Europe/Lisbon)' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Guardar alterações' }));
    await waitFor(() => expect(onGuardado).toHaveBeenCalled());
    expect([service.last().method, service.last().path]).toEqual(['PATCH', '/api/work/schedules/ag%201']);
    expect(service.last().body).toMatchObject({
      cron: '15 7 * * 1',
      fusoHorario: 'Europe/Paris',
      sites: ['https://a.pt', 'https://b.pt'],
      conectores: ['github'],
      politicaSessao: 'continuar',
      marca: 'ruvel',
    });
    expect(service.last().body).not.toHaveProperty('origemSessionId');
  });

  it('refuses to submit without a title or a three-letter objective, and shows a failed save', async () => {
    const { service } = setup();
    const submit = screen.getByRole('button', { name: 'Criar tarefa agendada' });
    fill(screen.getByRole('textbox', { name: 'Título' }), '   ');
    fill(screen.getByRole('textbox', { name: 'O que o agente deve fazer' }), ' ab ');
    expect(submit).toHaveProperty('disabled', true);
    fill(screen.getByRole('textbox', { name: 'Título' }), '   T');
    expect(submit).toHaveProperty('disabled', true);
    fill(screen.getByRole('textbox', { name: 'O que o agente deve fazer' }), ' ab c');
    expect(submit).toHaveProperty('disabled', false);
    service.on('POST', '/api/work/schedules', () => jsonResponse({ error: 'No máximo uma execução a cada 1 h.' }, { status: 400 }));
    fireEvent.click(submit);
    expect((await screen.findByRole('alert')).textContent).toBe('No máximo uma execução a cada 1 h.');
    expect(screen.getByRole('textbox', { name: 'Título' })).toHaveProperty('value', '   T');
  });
});
