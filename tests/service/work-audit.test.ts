import { describe, expect, it } from 'vitest';
import { json, newToken, serviceForTests } from './support.ts';

const h = serviceForTests({ fixedNow: Date.parse('2026-03-02T10:00:00Z') });

describe('work audit log and result export', () => {
  it("logs the agent's scripted entries and the user's decisions in order, for the session's owner only", async () => {
    const made = await json<{ task: { id: string }; sessionId: string }>(
      h.post('/api/work/tasks', { goal: 'Compra em https://a.pt', url: 'https://a.pt', sites: [], brand: 'lirvo', requestId: 'r1', chat: true }),
    );
    const audit = `/api/work/sessions/${made.sessionId}/audit`;
    expect(await json(h.api(audit))).toEqual({ entradas: [] });

    await h.control(`work/sessions/${made.sessionId}/audit`, { entradas: [{ kind: 'observe', url: 'https://a.pt' }] });
    await h.control(`work/tasks/${made.task.id}/script`, {
      task: { status: 'approval', pending: { id: 'k1', action: 'fill', label: 'Nome', currentOrigin: 'https://a.pt' } },
    });
    await h.post(`/api/work/tasks/${made.task.id}`, { action: 'approve', ticket: 'k1', sempre: true });
    const { entradas } = await json<{ entradas: Record<string, unknown>[] }>(h.api(audit));
    expect(entradas).toMatchObject([
      { kind: 'observe', url: 'https://a.pt' },
      { kind: 'decision', decision: 'approve', by: 'humano', action: 'fill', text: 'Nome', always: 'https://a.pt' },
    ]);
    expect(entradas.every((entry) => typeof entry.at === 'string')).toBe(true);

    expect((await h.control(`work/sessions/${made.sessionId}/audit`, { entradas: ['não'] })).status).toBe(400);
    const other = await newToken(h, { email: 'outra@vebochat.test' });
    expect((await fetch(`${h.service.url}${audit}`, { headers: { authorization: `Bearer ${other}` } })).status).toBe(404);
  });

  it('exports a task result in the formats the result actions offer', async () => {
    const made = await json<{ task: { id: string } }>(
      h.post('/api/work/tasks', { goal: 'Resume https://a.pt', url: 'https://a.pt', sites: [], brand: 'lirvo', requestId: 'r2', chat: true }),
    );
    await h.control(`work/tasks/${made.task.id}/script`, { task: { status: 'done', result: '# Feito' } });
    const md = await h.api(`/api/work/tasks/${made.task.id}/resultado?formato=md`);
    expect([md.headers.get('content-disposition'), await md.text()]).toEqual(['attachment; filename="resultado.md"', '# Feito']);
    expect((await h.api(`/api/work/tasks/${made.task.id}/resultado?formato=pdf`)).headers.get('content-type')).toBe('application/pdf');
    expect((await h.api(`/api/work/tasks/${made.task.id}/resultado?formato=odt`)).status).toBe(400);
  });
});
