import { describe, expect, it } from 'vitest';
import { newToken, serviceForTests } from './support.ts';

const h = serviceForTests();

const json = async (response: Response) => (await response.json()) as Record<string, unknown>;
const send = (method: string, path: string, body?: unknown) =>
  h.api(path, { method, headers: { 'content-type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body) });

describe('remote coding sessions', () => {
  it('keeps a session state and hands the phone commands until they are acknowledged', async () => {
    const { id, resumed } = await json(await h.post('/api/code/sessions', { cwd: '/p', model: 'Vebo Ruvel 1', clientSessionId: 'c1' }));
    expect(resumed).toBe(false);
    await h.post(`/api/code/sessions/${id}/events`, { status: 'awaiting-approval', pending: { id: 'ap_1' }, events: [{ role: 'user', text: 'olá' }], updateId: 'u1' });
    await h.post(`/api/code/sessions/${id}/events`, { status: 'awaiting-approval', pending: { id: 'ap_1' }, events: [{ role: 'user', text: 'olá' }], updateId: 'u1' });
    const queued = await json(await h.control('code-sessions/command', { kind: 'approve', approvalId: 'pending' }));

    const commands = await json(await h.api(`/api/code/sessions/${id}/commands?delivery=acknowledged`));
    expect(commands).toEqual({ commands: [{ id: queued.id, kind: 'approve', approvalId: 'ap_1' }] });
    expect((await send('PATCH', `/api/code/sessions/${id}/commands`, { ids: [queued.id] })).status).toBe(204);
    expect(await json(await h.api(`/api/code/sessions/${id}/commands?delivery=acknowledged`))).toEqual({ commands: [] });

    const { sessions } = (await (await fetch(`${h.service.url}/__test/code-sessions`)).json()) as { sessions: { events: unknown[] }[] };
    expect(sessions[0].events).toEqual([{ role: 'user', text: 'olá' }]);

    const again = await json(await h.post('/api/code/sessions', { cwd: '/p', clientSessionId: 'c1' }));
    expect(again).toEqual({ id, resumed: true });
    expect((await send('DELETE', `/api/code/sessions/${id}`)).status).toBe(204);
    expect((await h.post(`/api/code/sessions/${id}/events`, { status: 'done' })).status).toBe(404);
  });

  it('keeps another account out of a session', async () => {
    const { id } = await json(await h.post('/api/code/sessions', { cwd: '/p' }));
    h.token = await newToken(h, { email: 'outra@vebochat.test' });
    expect((await h.api(`/api/code/sessions/${id}/commands`)).status).toBe(404);
  });

  it('lists an open request on every registration until the computer answers it', async () => {
    const computer = { name: 'portátil', platform: 'linux', clientId: 'k1', projects: [{ id: '/p', path: '/p', name: 'p' }] };
    const first = await json(await h.post('/api/code/computers', computer));
    const open = await json(await h.control('code-computers/open', { projectId: '/p' }));
    const listed = await json(await h.post('/api/code/computers', computer));
    expect(listed).toEqual({ id: first.id, requests: [{ id: open.id, projectId: '/p', clientSessionId: open.clientSessionId, resume: false }] });
    expect((await send('PATCH', `/api/code/computers/${first.id}`, { requestId: open.id, sessionId: 'cs9' })).status).toBe(204);
    expect((await json(await h.post('/api/code/computers', computer))).requests).toEqual([]);
  });
});
