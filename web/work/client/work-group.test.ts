import { describe, expect, it, vi } from 'vitest';
import { ErroDoServidor } from '../../app/server-error';
import { FakeService, FakeTransport, jsonResponse } from '../../test/fake-service';
import { normaliseWorkSession } from './records';
import { withWorkGroups } from './work-group';

const body = { titulo: 'T', objetivo: 'Faz', cron: '0 9 * * *', fusoHorario: 'UTC' } as never;

function client() {
  const service = new FakeService().on('GET', /./, () => jsonResponse({}));
  for (const method of ['POST', 'PATCH', 'DELETE']) {
    service.on(method, /./, () => (method === 'DELETE' ? new Response(null, { status: 204 }) : jsonResponse({})));
  }
  const transport = withWorkGroups(new FakeTransport(service));
  const request = vi.spyOn(transport, 'request');
  return { service, transport, request };
}

describe('the work groups of the service client', () => {
  type Call = [string, (c: ReturnType<typeof withWorkGroups<FakeTransport>>) => Promise<unknown>, string, string, unknown, boolean];
  const calls: Call[] = [
    ['sessions without filter or cursor', (c) => c.work.sessions({}), 'GET', '/api/work/sessions?', undefined, true],
    ['sessions of a page', (c) => c.work.sessions({ filtro: 'a_espera', cursor: 'x/1' }), 'GET', '/api/work/sessions?filtro=a_espera&cursor=x%2F1', undefined, true],
    ['preferences', (c) => c.work.preferences(), 'GET', '/api/work/preferences', undefined, true],
    ['a preference change', (c) => c.work.setPreferences({ removerSite: 'https://a.pt' }), 'PATCH', '/api/work/preferences', { removerSite: 'https://a.pt' }, false],
    ['the schedules', (c) => c.work.agendamentos.listar(), 'GET', '/api/work/schedules', undefined, true],
    ['a new schedule', (c) => c.work.agendamentos.criar(body), 'POST', '/api/work/schedules', body, false],
    ['a schedule paused', (c) => c.work.agendamentos.atualizar('a/1', { estado: 'pausado' }), 'PATCH', '/api/work/schedules/a%2F1', { estado: 'pausado' }, false],
    ['a schedule deleted', (c) => c.work.agendamentos.apagar('a1'), 'DELETE', '/api/work/schedules/a1', undefined, false],
    ['a run now', (c) => c.work.agendamentos.executar('a1', 'r-1'), 'POST', '/api/work/schedules/a1/run', { requestId: 'r-1' }, false],
    ['the runs', (c) => c.work.agendamentos.execucoes('a1'), 'GET', '/api/work/schedules/a1/runs', undefined, true],
    ['the next runs', (c) => c.work.agendamentos.execucoes('a1', 'c 2'), 'GET', '/api/work/schedules/a1/runs?cursor=c%202', undefined, true],
    ['the saved sessions', (c) => c.workSessions.list(), 'GET', '/api/work/saved-sessions', undefined, true],
    ['a saved session switched off', (c) => c.workSessions.update('s1', false), 'PATCH', '/api/work/saved-sessions/s1', { enabled: false }, false],
    ['a saved session deleted', (c) => c.workSessions.remove('s1'), 'DELETE', '/api/work/saved-sessions/s1', undefined, false],
    ['a new task, marked as from the chat', (c) => c.work.create({ goal: 'Vê', url: '', sites: [], brand: 'lirvo', requestId: 'r1' }), 'POST', '/api/work/tasks', { goal: 'Vê', url: '', sites: [], brand: 'lirvo', requestId: 'r1', chat: true }, false],
    ['a task', (c) => c.work.read('t/1'), 'GET', '/api/work/tasks/t%2F1', undefined, true],
    ['an approval for always', (c) => c.work.decide('t1', 'approve', 'k1', { sempre: true }), 'POST', '/api/work/tasks/t1', { action: 'approve', ticket: 'k1', sempre: true }, false],
    ['a stop without a ticket', (c) => c.work.decide('t1', 'stop', undefined, { sempre: false }), 'POST', '/api/work/tasks/t1', { action: 'stop' }, false],
    ['a session from the start', (c) => c.work.session('s1'), 'GET', '/api/work/sessions/s1?after=0', undefined, true],
    ['a session after an event', (c) => c.work.session('s1', 12), 'GET', '/api/work/sessions/s1?after=12', undefined, true],
    ['a message', (c) => c.work.message('s1', { texto: 'Sim', requestId: 'r2', perguntaId: 'p1' }), 'POST', '/api/work/sessions/s1/mensagens', { texto: 'Sim', requestId: 'r2', perguntaId: 'p1' }, false],
    ['a continue', (c) => c.work.continue('s1', 'r3'), 'POST', '/api/work/sessions/s1/continuar', { requestId: 'r3' }, false],
    ['an approval mode', (c) => c.work.setMode('s1', 'automatico'), 'PATCH', '/api/work/sessions/s1', { modoAprovacao: 'automatico' }, false],
    ['the connectors of a session', (c) => c.work.setConectores('s1', null), 'PATCH', '/api/work/sessions/s1', { conectores: null }, false],
    ['the page processor', (c) => c.work.processor('ruvel'), 'GET', '/api/work/processor?brand=ruvel', undefined, true],
    ['a live command', (c) => c.workLive.command('t1', { tipo: 'assumir' }), 'POST', '/api/work/tasks/t1/ao-vivo', { tipo: 'assumir' }, false],
  ];
  it.each(calls)('sends %s', async (_name, call, method, path, sent, noStore) => {
    const { service, transport, request } = client();
    await call(transport);
    const made = service.last();
    expect([made.method, request.mock.calls[0][0]]).toEqual([method, path]);
    expect(made.body).toEqual(sent);
    if (sent !== undefined) expect(made.headers['content-type']).toBe('application/json');
    expect(request.mock.calls[0][1]?.cache === 'no-store').toBe(noStore);
  });

  it('reads the work status strictly: only true is true, only "automatico" is automatic', async () => {
    const { service, transport } = client();
    service.on('GET', '/api/work/tasks', () =>
      jsonResponse({ available: 'yes', sessions: true, approvalMode: 'AUTOMATICO', ferramentas: { sandbox: true } }),
    );
    expect(await transport.work.status()).toEqual({
      available: false,
      sessions: true,
      approvalMode: 'manual',
      semSite: false,
      anexos: false,
      sandbox: true,
    });
  });

  it('answers null for a task, session or processor the service does not have, and rejects other failures', async () => {
    const { service, transport } = client();
    service.on('GET', /^\/api\/work\/(tasks|sessions)\/gone|processor/, () => jsonResponse({ error: 'Não existe.' }, { status: 404 }));
    service.on('GET', /replay$/, () => jsonResponse({ error: 'Não existe.' }, { status: 404 }));
    expect(await Promise.all([transport.work.read('gone'), transport.work.session('gone'), transport.work.processor('lirvo')])).toEqual([null, null, null]);
    expect(await transport.workLive.keyframes('t1')).toEqual([]);
    service.on('GET', '/api/work/tasks/t2', () => jsonResponse({ error: 'Avaria.' }, { status: 500 }));
    await expect(transport.work.read('t2')).rejects.toEqual(new ErroDoServidor('Avaria.', 500));
  });

  it('refuses a file address outside the work files without asking', async () => {
    const { service, transport } = client();
    for (const url of [
      '/api/work/files/f1?x=1',
      '/api/work/files/f1#a',
      'http://127.0.0.1:3100/api/work/files/f1',
      '/api/work/files/',
      '/api/work/files/../../conversations/c1',
      '/api/work/files/a/%2e%2e/b',
      '/api/work/files/a%2Fb',
      '/api/work/files/a\\..\\b',
    ]) {
      await expect(transport.work.fileBlob(url)).rejects.toThrow('Ficheiro inválido.');
    }
    expect(service.requests).toHaveLength(0);
    service.on('GET', '/api/work/files/f1', () => new Response('bytes'));
    expect(await (await transport.work.fileBlob('/api/work/files/f1')).text()).toBe('bytes');
  });

  it('rejects a failed reply with the service message', async () => {
    const { service, transport } = client();
    service.on('PATCH', '/api/work/schedules/a1', () => jsonResponse({ error: 'Limite de tarefas ativas.' }, { status: 409 }));
    await expect(transport.work.agendamentos.atualizar('a1', { estado: 'ativo' })).rejects.toEqual(
      new ErroDoServidor('Limite de tarefas ativas.', 409),
    );
  });
});

describe('normaliseWorkSession', () => {
  it('fills the defaults, keeps unknown keys and drops bad values', () => {
    expect(
      normaliseWorkSession({
        id: 12,
        extra: 'kept',
        estado: 5,
        modoAprovacao: 'AUTOMATICO',
        plano: [{ content: 'Abrir', status: 'done' }, { content: '' }, 'x'],
        pergunta: { id: 'p1', opcoes: [' ', 'Sim'] },
        motivo: 3,
        esperaAte: '2026-01-01T00:00:00Z',
      }),
    ).toEqual({
      id: '12',
      extra: 'kept',
      conversationId: null,
      titulo: 'Tarefa VeboWork',
      estado: 'queued',
      modoAprovacao: 'manual',
      criadaEm: '',
      atualizadaEm: '',
      execucoes: 0,
      tarefa: null,
      plano: [{ content: 'Abrir', status: 'pending' }],
      pergunta: { id: 'p1', texto: '', opcoes: ['Sim'] },
      seq: 0,
      esperaAte: '2026-01-01T00:00:00Z',
    });
    expect([normaliseWorkSession({ titulo: 'sem id' }), normaliseWorkSession('x')]).toEqual([null, null]);
  });
});
