import { describe, expect, it } from 'vitest';
import { json, serviceForTests } from './support.ts';

const h = serviceForTests({ fixedNow: Date.parse('2026-03-02T10:00:00Z') });

const send = (method: string, path: string, body?: unknown) => h.send(method, path, body);

interface Created {
  task: { id: string; status: string };
  conversationId: string;
  sessionId: string;
}

const newTask = (requestId = 'r1') =>
  json<Created>(send('POST', '/api/work/tasks', { goal: 'Compara preços em https://a.pt', url: 'https://a.pt', sites: [], brand: 'lirvo', requestId, chat: true }));

type Event = { seq: number; tipo: string; [key: string]: unknown };
const sessionEvents = async (id: string, after = 0) =>
  (await json<{ eventos: Event[]; sessao: Record<string, unknown> }>(h.api(`/api/work/sessions/${id}?after=${after}`)));

describe('cloud tasks', () => {
  it('creates a task once per request id, in a conversation whose reply carries it', async () => {
    const made = await newTask();
    expect(await newTask()).toMatchObject({ task: { id: made.task.id }, conversationId: made.conversationId });
    const { messages } = await json<{ messages: { role: string; content: { workTaskId?: string }[] }[] }>(
      h.api(`/api/conversations/${made.conversationId}`),
    );
    expect(messages.map((m) => [m.role, m.content[0].workTaskId])).toEqual([
      ['user', undefined],
      ['assistant', made.task.id],
    ]);
    const { eventos, sessao } = await sessionEvents(made.sessionId);
    expect(eventos.map((e) => [e.seq, e.tipo])).toEqual([
      [1, 'mensagem'],
      [2, 'estado'],
    ]);
    expect(sessao).toMatchObject({ tarefa: made.task.id, estado: 'queued', conversationId: made.conversationId });
    expect((await sessionEvents(made.sessionId, 1)).eventos.map((e) => e.seq)).toEqual([2]);
  });

  it('plays a scripted approval and question through decisions and messages', async () => {
    const made = await newTask();
    const id = made.task.id;
    await h.control(`work/tasks/${id}/script`, {
      task: { status: 'approval', pending: { id: 'k1', action: 'click', label: 'Comprar' } },
      events: [{ tipo: 'plano', itens: [{ content: 'Abrir', status: 'in_progress' }] }],
    });
    expect((await send('POST', `/api/work/tasks/${id}`, { action: 'approve', ticket: 'outro' })).status).toBe(409);
    expect((await send('POST', `/api/work/tasks/${id}`, { action: 'approve', ticket: 'k1' })).status).toBe(204);
    expect(await json(h.api(`/api/work/tasks/${id}`))).toMatchObject({ status: 'running', pending: null });

    await h.control(`work/tasks/${id}/script`, { task: { status: 'question', question: { id: 'p1', texto: 'Qual cor?' } } });
    expect((await sessionEvents(made.sessionId)).sessao).toMatchObject({ estado: 'a_espera', pergunta: { id: 'p1' } });
    expect(await json(send('POST', `/api/work/sessions/${made.sessionId}/mensagens`, { texto: 'Azul', requestId: 'm1', perguntaId: 'p1' }))).toEqual({
      entregue: 'agora',
      conversationId: made.conversationId,
    });
    const { eventos } = await sessionEvents(made.sessionId, 3);
    expect(eventos.map((e) => [e.tipo, e.decisao ?? e.resposta ?? e.estado ?? ''])).toEqual([
      ['aprovacao', 'aprovada'],
      ['estado', 'running'],
      ['pergunta', 'Azul'],
      ['estado', 'running'],
    ]);

    // Once the task ended, a message starts a new run in the same conversation.
    await h.control(`work/tasks/${id}/script`, { task: { status: 'done', result: 'Feito' } });
    expect((await json(send('POST', `/api/work/sessions/${made.sessionId}/mensagens`, { texto: 'Outra vez', requestId: 'm2' }))).entregue).toBe('nova_execucao');
    expect((await sessionEvents(made.sessionId)).sessao.tarefa).not.toBe(id);
  });

  it('streams the events after the given one and then each new one', async () => {
    const made = await newTask();
    const abort = new AbortController();
    const response = await h.api(`/api/work/sessions/${made.sessionId}/events?after=1`, { signal: abort.signal });
    expect(response.headers.get('content-type')).toMatch(/^text\/event-stream/);
    const reader = response.body!.getReader();
    const decoder = new TextDecoder();
    let text = '';
    const readUntil = async (part: string) => {
      while (!text.includes(part)) text += decoder.decode((await reader.read()).value, { stream: true });
    };
    await readUntil('"seq":2');
    await h.control(`work/tasks/${made.task.id}/script`, { files: [{ nome: 'tabela.csv', mime: 'text/csv', texto: 'a,b' }] });
    await readUntil('"seq":3');
    expect(text).not.toContain('"seq":1,');
    expect(text).toContain('"tipo":"ficheiro"');
    abort.abort();
    const files = await json<{ ficheiros: { url: string }[] }>(h.api(`/api/work/sessions/${made.sessionId}/files`));
    expect(await (await h.api(files.ficheiros[0].url)).text()).toBe('a,b');
  });
});
