import { act, fireEvent, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeService, jsonResponse, sseResponse } from '../../test/fake-service';
import { renderWithWork } from '../../test/work-render';
import { TaskView } from './TaskView';

// The chat's thread, which none of these tasks moves to a new run.
const thread = { setThread: vi.fn() };

const task = (fields: Record<string, unknown> = {}) => ({ id: 't1', status: 'running', sessionId: 's1', goal: 'Vê https://a.pt', url: 'https://a.pt', ...fields });
const session = { sessao: { id: 's1', tarefa: 't1', estado: 'running', conversationId: 'c1' }, eventos: [{ seq: 1, tipo: 'passo', em: '2026-03-02T10:00:00Z', texto: 'Abri a página' }] };

const count = (service: FakeService, pattern: RegExp) => service.requests.filter((r) => pattern.test(r.path + '?' + r.query)).length;

beforeEach(() => {
  vi.useFakeTimers({ shouldAdvanceTime: false });
});
afterEach(() => {
  vi.useRealTimers();
});

describe('TaskView', () => {
  it('polls the session once the stream has failed three times', async () => {
    const service = new FakeService()
      .on('GET', '/api/work/tasks/t1', () => jsonResponse(task()))
      .on('GET', '/api/work/sessions/s1', () => jsonResponse(session))
      .on('GET', '/api/work/sessions/s1/events', () => jsonResponse({ error: 'Avaria.' }, { status: 500 }));
    renderWithWork(<TaskView id="t1" fallback="A começar" thread={thread} />, service);
    await act(() => vi.advanceTimersByTimeAsync(10));
    expect(screen.getByText('Abri a página')).toBeTruthy();
    // Failures wait 1 s, 2 s, then 3 s before the session poll takes over.
    await act(() => vi.advanceTimersByTimeAsync(1_000 + 2_000 + 100));
    expect(count(service, /\/events/)).toBe(3);
    const polls = count(service, /^\/api\/work\/sessions\/s1\?after=1$/);
    await act(() => vi.advanceTimersByTimeAsync(3_000 + 3_000 + 3_000));
    expect(count(service, /\/events/)).toBe(3);
    expect(count(service, /^\/api\/work\/sessions\/s1\?after=1$/)).toBeGreaterThan(polls + 1);
  });

  it('backs off after failed reads and shows it is offline, then recovers', async () => {
    let failing = true;
    const service = new FakeService().on('GET', '/api/work/tasks/t1', () =>
      failing ? jsonResponse({ error: 'Avaria.' }, { status: 500 }) : jsonResponse(task({ status: 'done', result: 'Feito', sessionId: null })),
    );
    renderWithWork(<TaskView id="t1" fallback="A começar" thread={thread} />, service);
    await act(() => vi.advanceTimersByTimeAsync(10));
    expect(screen.getByText(/Sem ligação — a tentar de novo/)).toBeTruthy();
    // Reads after 1 s, 2 s and 5 s.
    await act(() => vi.advanceTimersByTimeAsync(1_000 + 2_000 + 5_000 - 20));
    expect(count(service, /tasks\/t1/)).toBe(3);
    failing = false;
    await act(() => vi.advanceTimersByTimeAsync(30));
    expect(screen.getByText('Feito')).toBeTruthy();
    // A finished task is not read again.
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    expect(count(service, /tasks\/t1/)).toBe(4);
  });

  it('streams events into the view once, and stops when an event ends the task', async () => {
    const service = new FakeService()
      .on('GET', '/api/work/tasks/t1', () => jsonResponse(task()))
      .on('GET', '/api/work/sessions/s1', () => jsonResponse(session))
      .on('GET', '/api/work/sessions/s1/events', () =>
        sseResponse([
          { seq: 1, tipo: 'passo', em: '2026-03-02T10:00:00Z', texto: 'Abri a página' },
          { seq: 2, tipo: 'passo', em: '2026-03-02T10:00:05Z', texto: 'Li os preços' },
          { seq: 3, tipo: 'estado', em: '2026-03-02T10:00:09Z', estado: 'done' },
        ]),
      );
    renderWithWork(<TaskView id="t1" fallback="A começar" thread={thread} />, service);
    await act(() => vi.advanceTimersByTimeAsync(50));
    expect(screen.getAllByText('Abri a página')).toHaveLength(1);
    expect(screen.getByText('Concluída')).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(20_000));
    expect(count(service, /\/events/)).toBe(1);
  });

  it('keeps a paused deadline approvable after it passed, and sends "allow always" with the ticket', async () => {
    const pending = { id: 'k1', action: 'fill', label: 'Nome', site: 'https://a.pt', classe: 'escrita', currentOrigin: 'https://a.pt' };
    const service = new FakeService()
      .on('GET', '/api/work/tasks/t1', () =>
        jsonResponse(task({ status: 'approval', sessionId: null, pending: { ...pending, pausada: true, expiresAt: Date.now() - 60_000 } })),
      )
      .on('POST', '/api/work/tasks/t1', () => new Response(null, { status: 204 }));
    renderWithWork(<TaskView id="t1" fallback="A começar" thread={thread} />, service);
    await act(() => vi.advanceTimersByTimeAsync(10));
    expect(screen.getByText('a.pt · Prazo em pausa enquanto controlas o browser.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Permitir sempre em a.pt' }));
    await act(() => vi.advanceTimersByTimeAsync(10));
    expect(service.requests.find((r) => r.method === 'POST')?.body).toEqual({ action: 'approve', ticket: 'k1', sempre: true });
  });

  it('gives an action without a deadline no deadline, paused or not', async () => {
    const service = new FakeService().on('GET', '/api/work/tasks/t1', () =>
      jsonResponse(task({ status: 'approval', sessionId: null, pending: { id: 'k1', action: 'click', label: 'Ok', site: 'https://a.pt', pausada: true } })),
    );
    renderWithWork(<TaskView id="t1" fallback="A começar" thread={thread} />, service);
    await act(() => vi.advanceTimersByTimeAsync(10));
    expect(screen.getByText('Posso clicar em «Ok»?')).toBeTruthy();
    expect(document.querySelector('.vb-work-confirm-prazo')?.textContent).toBe('a.pt');
  });

  it.each([
    ['an ordinary action', {}, 1, false],
    ['a reinforced action', { risk: 'high' }, 0, false],
    ['an action whose screenshot is enlarged', {}, 0, true],
  ])('approves %s with Ctrl+Enter only when it may', async (_, fields, approvals, enlarge) => {
    const service = new FakeService()
      .on('GET', '/api/work/tasks/t1', () =>
        jsonResponse(task({ status: 'approval', sessionId: null, screenshot: 'AAAA', pending: { id: 'k1', action: 'click', label: 'Ok', site: 'https://a.pt', ...fields } })),
      )
      .on('POST', '/api/work/tasks/t1', () => new Response(null, { status: 204 }));
    renderWithWork(<TaskView id="t1" fallback="A começar" thread={thread} />, service);
    await act(() => vi.advanceTimersByTimeAsync(10));
    if (enlarge) fireEvent.click(screen.getByRole('button', { name: 'Ampliar a captura' }));
    fireEvent.keyDown(document.body, { key: 'Enter', ctrlKey: true });
    await act(() => vi.advanceTimersByTimeAsync(10));
    expect(service.requests.filter((r) => r.method === 'POST')).toHaveLength(approvals);
  });

  it('shows the run that continues an ended task in the chat\'s thread', async () => {
    const reply = { id: 'm2', role: 'assistant', content: [{ type: 'text', text: 'A continuar', workTaskId: 't2' }] };
    const service = new FakeService()
      .on('GET', '/api/work/tasks/t1', () => jsonResponse(task({ status: 'done', result: 'Feito', conversationId: 'c1' })))
      .on('GET', '/api/work/sessions/s1', () => jsonResponse({ ...session, sessao: { ...session.sessao, estado: 'done' } }))
      .on('POST', '/api/work/sessions/s1/continuar', () => jsonResponse({ conversationId: 'c2' }))
      .on('GET', '/api/conversations/c2', () => jsonResponse({ messages: [reply] }));
    const written = { setThread: vi.fn() };
    renderWithWork(<TaskView id="t1" fallback="A começar" thread={written} />, service);
    await act(() => vi.advanceTimersByTimeAsync(10));
    fireEvent.click(screen.getByRole('button', { name: 'Continuar' }));
    await act(() => vi.advanceTimersByTimeAsync(10));
    expect(written.setThread).toHaveBeenCalledWith('c2', [reply]);
  });
});
