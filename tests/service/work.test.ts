import { describe, expect, it } from 'vitest';
import { TEST_EMAIL } from './signin.ts';
import { json, newToken, serviceForTests } from './support.ts';

const h = serviceForTests({ fixedNow: Date.parse('2026-03-02T10:00:00Z') });

const send = (method: string, path: string, body?: unknown) => h.send(method, path, body);

const schedule = {
  titulo: 'Resumo da manhã',
  objetivo: 'Resume as notícias.',
  cron: '30 8 * * 1-5',
  fusoHorario: 'Europe/Lisbon',
  modoAprovacao: 'automatico',
  marca: 'lirvo',
  sites: [],
  conectores: null,
  avisos: { fim: true, precisaDeMim: true },
  politicaSessao: 'nova',
};

describe('work sessions', () => {
  it('filter by state and page newest first with a cursor', async () => {
    const states = ['running', 'done', 'a_espera', 'queued', 'error', 'approval'];
    await h.control('work/sessions', {
      email: TEST_EMAIL,
      sessions: Array.from({ length: 45 }, (_, i) => ({ titulo: `Tarefa ${i + 1}`, estado: states[i % states.length] })),
    });
    const titles: string[] = [];
    const sizes: number[] = [];
    let cursor: string | null = null;
    do {
      const page: { sessoes: { titulo: string }[]; nextCursor: string | null } = await json(
        h.api(`/api/work/sessions?${cursor ? `cursor=${cursor}` : ''}`),
      );
      sizes.push(page.sessoes.length);
      titles.push(...page.sessoes.map((s) => s.titulo));
      cursor = page.nextCursor;
    } while (cursor);
    expect(sizes).toEqual([20, 20, 5]);
    expect(titles.slice(0, 2)).toEqual(['Tarefa 45', 'Tarefa 44']);
    const count = async (filtro: string) => (await json<{ sessoes: unknown[] }>(h.api(`/api/work/sessions?filtro=${filtro}`))).sessoes.length;
    expect([await count('a_decorrer'), await count('a_espera'), await count('concluidas')]).toEqual([15, 15, 15]);
    expect((await h.api('/api/work/sessions?filtro=outra')).status).toBe(400);
    // Another account sees none of them.
    h.token = await newToken(h, { email: 'outra@vebochat.test' });
    expect(await count('todas')).toBe(0);
  });
});

describe('work preferences', () => {
  it('take exactly one change at a time and answer the whole record', async () => {
    await h.control('work/preferences', { email: TEST_EMAIL, sites: [{ origem: 'https://loja.pt' }, { origem: 'https://b.pt' }] });
    expect(await json(send('PATCH', '/api/work/preferences', { modoAprovacao: 'automatico' }))).toMatchObject({
      modoAprovacao: 'automatico',
      planoAntes: 'perguntar',
    });
    expect(await json(send('PATCH', '/api/work/preferences', { removerSite: 'https://loja.pt' }))).toMatchObject({
      sites: [{ origem: 'https://b.pt' }],
    });
    for (const change of [{ notificar: true, planoAntes: 'automatico' }, {}, { modoAprovacao: 'sempre' }, { outra: 1 }]) {
      expect((await send('PATCH', '/api/work/preferences', change)).status).toBe(400);
    }
    expect((await json<{ approvalMode: string }>(h.api('/api/work/tasks'))).approvalMode).toBe('automatico');
  });
});

describe('saved browser sessions', () => {
  it('switch and delete only the account’s own', async () => {
    const seeded = await json<{ sessions: { id: string }[] }>(
      h.control('work/saved-sessions', { email: TEST_EMAIL, sessions: [{ origin: 'https://a.pt', cookieCount: 1 }, { origin: 'https://b.pt' }] }),
    );
    const [a, b] = seeded.sessions.map((s) => s.id);
    expect((await send('PATCH', `/api/work/saved-sessions/${a}`, { enabled: false })).status).toBe(204);
    expect((await send('DELETE', `/api/work/saved-sessions/${b}`)).status).toBe(204);
    expect(await json(h.api('/api/work/saved-sessions'))).toMatchObject({
      sessions: [{ id: a, origin: 'https://a.pt', enabled: false, cookieCount: 1, lastUsedAt: null }],
    });
    h.token = await newToken(h, { email: 'outra@vebochat.test' });
    expect((await send('DELETE', `/api/work/saved-sessions/${a}`)).status).toBe(404);
  });
});

describe('schedules', () => {
  it('are created with the description and next run, and checked like the service', async () => {
    const created = await json<{ agendamento: Record<string, unknown> }>(send('POST', '/api/work/schedules', schedule));
    expect(created.agendamento).toMatchObject({
      titulo: 'Resumo da manhã',
      gatilho: { cron: '30 8 * * 1-5', fusoHorario: 'Europe/Lisbon' },
      estado: 'ativo',
      descricao: 'Dias úteis às 8h30',
      // Monday 2 March 2026, 10:00 UTC: the next weekday at 8:30 in Lisbon is Tuesday.
      proximaEm: '2026-03-03T08:30:00.000Z',
    });
    const refused: [object, string][] = [
      [{ cron: '61 * * * *' }, 'O minuto tem de estar entre 0 e 59 (veio 61).'],
      [{ fusoHorario: 'Mars/Olympus' }, 'Fuso horário desconhecido: Mars/Olympus.'],
      [{ cron: '*/30 * * * *' }, 'No máximo uma execução a cada 1 h.'],
      [{ titulo: '  ' }, 'O campo titulo tem de ter de 1 a 80 caracteres.'],
    ];
    for (const [change, error] of refused) {
      const response = await send('POST', '/api/work/schedules', { ...schedule, ...change });
      expect([response.status, ((await response.json()) as { error: string }).error]).toEqual([400, error]);
    }
    const listed = await json(h.api('/api/work/schedules'));
    expect(listed).toMatchObject({ limites: { max: 5, intervaloMinimoMin: 60 } });
    expect((listed.agendamentos as unknown[]).length).toBe(1);
  });

  it('pause, resume within the active limit, and are deleted', async () => {
    const ids: string[] = [];
    for (let i = 0; i < 5; i++) {
      ids.push((await json<{ agendamento: { id: string } }>(send('POST', '/api/work/schedules', schedule))).agendamento.id);
    }
    expect((await send('POST', '/api/work/schedules', schedule)).status).toBe(409);
    const paused = await json<{ agendamento: Record<string, unknown> }>(send('PATCH', `/api/work/schedules/${ids[0]}`, { estado: 'pausado' }));
    expect(paused.agendamento).toMatchObject({ estado: 'pausado', proximaEm: null });
    const sixth = (await json<{ agendamento: { id: string } }>(send('POST', '/api/work/schedules', schedule))).agendamento.id;
    expect((await send('PATCH', `/api/work/schedules/${ids[0]}`, { estado: 'ativo' })).status).toBe(409);
    expect((await send('DELETE', `/api/work/schedules/${sixth}`)).status).toBe(204);
    expect((await json<{ agendamento: Record<string, unknown> }>(send('PATCH', `/api/work/schedules/${ids[0]}`, { estado: 'ativo' }))).agendamento)
      .toMatchObject({ estado: 'ativo', proximaEm: '2026-03-03T08:30:00.000Z' });
  });

  it('run now once per request id, into a conversation, and page the runs with their files', async () => {
    const id = (await json<{ agendamento: { id: string } }>(send('POST', '/api/work/schedules', schedule))).agendamento.id;
    const first = await json<{ execucao: Record<string, unknown> }>(send('POST', `/api/work/schedules/${id}/run`, { requestId: 'r1' }));
    const again = await json<{ execucao: Record<string, unknown> }>(send('POST', `/api/work/schedules/${id}/run`, { requestId: 'r1' }));
    expect(again.execucao).toEqual(first.execucao);
    expect(first.execucao).toMatchObject({ manual: true, resultado: 'na_fila', ficheiros: [] });
    const conversation = await json<{ messages: { content: unknown }[] }>(h.api(`/api/conversations/${first.execucao.conversationId}`));
    expect(conversation.messages[0].content).toEqual([{ type: 'text', text: 'Resume as notícias.' }]);
    expect(await json(h.api('/api/work/sessions'))).toMatchObject({ sessoes: [{ titulo: 'Resumo da manhã', estado: 'queued' }] });

    for (let i = 0; i < 11; i++) {
      await h.control('work/schedule-runs', {
        email: TEST_EMAIL,
        scheduleId: id,
        detalhe: `Execução ${i}`,
        ficheiros: i === 10 ? [{ nome: 'resumo.md', mime: 'text/markdown', texto: '# Resumo' }] : [],
      });
    }
    const page1 = await json<{ execucoes: { id: string; detalhe: string; ficheiros: { url: string }[] }[]; nextCursor: string }>(
      h.api(`/api/work/schedules/${id}/runs`),
    );
    expect(page1.execucoes).toHaveLength(10);
    expect(page1.execucoes[0].detalhe).toBe('Execução 10');
    const page2 = await json<{ execucoes: unknown[]; nextCursor: string | null }>(h.api(`/api/work/schedules/${id}/runs?cursor=${page1.nextCursor}`));
    expect([page2.execucoes.length, page2.nextCursor]).toEqual([2, null]);
    const file = await h.api(page1.execucoes[0].ficheiros[0].url);
    expect([file.headers.get('content-type'), await file.text()]).toEqual(['text/markdown', '# Resumo']);

    h.token = await newToken(h, { email: 'outra@vebochat.test' });
    expect((await h.api(page1.execucoes[0].ficheiros[0].url)).status).toBe(404);
    expect((await send('POST', `/api/work/schedules/${id}/run`, { requestId: 'r2' })).status).toBe(404);
  });

  it('does not run a schedule the agent proposed until it is confirmed', async () => {
    const proposed = await json<{ agendamento: { id: string; estado: string; proximaEm: null } }>(
      h.control('work/schedules', { email: TEST_EMAIL, schedule }),
    );
    expect(proposed.agendamento).toMatchObject({ estado: 'pendente', proximaEm: null });
    expect((await send('POST', `/api/work/schedules/${proposed.agendamento.id}/run`, { requestId: 'r' })).status).toBe(409);
  });
});
