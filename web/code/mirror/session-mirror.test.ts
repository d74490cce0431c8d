import { describe, expect, it } from 'vitest';
import { SessionMirror, type MirrorEvent, type ReceiptsStore } from './session-mirror';

interface Sent {
  method: string;
  path: string;
  body: Record<string, unknown> | undefined;
}

// An in-memory double of /api/code/sessions: it records every request, can be down, can forget
// its sessions, and can hold the next creation until the test lets it go.
function memoryService() {
  const sent: Sent[] = [];
  const commands = new Map<string, { id: string; kind: string; approvalId?: string }[]>();
  const state = { down: false, forget: false, count: 0, holdCreate: null as null | (() => void) };
  const json = (status: number, body: unknown) => new Response(body === undefined ? null : JSON.stringify(body), { status });
  const fetchFn = (async (url: string, init: RequestInit) => {
    const path = url.replace('http://svc/api/code/sessions', '');
    const method = init.method ?? 'GET';
    sent.push({ method, path, body: init.body ? (JSON.parse(String(init.body)) as Record<string, unknown>) : undefined });
    if (state.down) throw new TypeError('Load failed');
    if (method === 'POST' && path === '') {
      if (state.holdCreate === null) {
        const id = `s${++state.count}`;
        return json(200, { id, resumed: false });
      }
      await new Promise<void>((release) => (state.holdCreate = release));
      return json(200, { id: `s${++state.count}`, resumed: false });
    }
    if (state.forget) {
      state.forget = false;
      return json(404, { error: 'sessão desconhecida' });
    }
    if (method === 'GET') return json(200, { commands: commands.get(path.split('/')[1]) ?? [] });
    return json(204, undefined);
  }) as unknown as typeof fetch;
  return { sent, commands, state, fetchFn, events: () => sent.filter((s) => s.method === 'POST' && s.path.endsWith('/events')).map((s) => s.body!) };
}

const events = (n: number, from = 0): MirrorEvent[] => Array.from({ length: n }, (_, k) => ({ role: 'user', text: `m${from + k}` }));
const mirrorOn = (service: ReturnType<typeof memoryService>, receipts?: ReceiptsStore, now?: () => number) =>
  new SessionMirror({ baseUrl: 'http://svc/', token: 't', fetchFn: service.fetchFn, receipts, now });

describe('SessionMirror', () => {
  it('seeds a new session with the snapshot and the history in fifties, and a new one after a 404 with the last fifty', async () => {
    const service = memoryService();
    const mirror = mirrorOn(service);
    await mirror.start('/p', 'Vebo Ruvel 1', { clientSessionId: 'c1' }, events(120));
    expect(service.sent[0]).toMatchObject({ method: 'POST', path: '', body: { cwd: '/p', model: 'Vebo Ruvel 1', clientSessionId: 'c1' } });
    const sizes = service.events().map((u) => (u.events as unknown[] | undefined)?.length ?? 0);
    expect(sizes).toEqual([0, 50, 50, 20, 0]);
    expect(service.events().at(-1)).toMatchObject({ status: 'idle', pending: null });
    expect(mirror.id).toBe('s1');

    service.state.forget = true;
    await mirror.push({ events: [{ role: 'assistant', text: 'feito' }] });
    expect(mirror.id).toBeNull();
    service.sent.length = 0;
    await mirror.poll();
    expect(mirror.id).toBe('s2');
    const reseeded = service.events();
    expect(reseeded[0]).toMatchObject({ status: 'idle', pending: null });
    expect((reseeded[1].events as MirrorEvent[]).map((e) => e.text)).toEqual([...events(49, 71).map((e) => e.text), 'feito']);
  });

  it('collapses a queue of 101 updates into the snapshot and the last fifty events', async () => {
    const service = memoryService();
    const mirror = mirrorOn(service);
    await mirror.start('/p', 'Vebo Ruvel 1', {}, []);
    service.state.down = true;
    for (let k = 0; k < 101; k++) await mirror.push({ status: 'thinking', title: `t${k}`, events: events(1, k) });
    await mirror.push({ status: 'done' });
    service.state.down = false;
    service.sent.length = 0;
    await mirror.poll();
    const delivered = service.events();
    expect(delivered).toHaveLength(2);
    expect(delivered[0]).toMatchObject({ status: 'thinking', title: 't100', pending: null });
    expect((delivered[0].events as MirrorEvent[]).map((e) => e.text)).toEqual(events(50, 51).map((e) => e.text));
    expect(delivered[1]).toMatchObject({ status: 'done' });
  });

  it('cuts a long approval and keeps it marked for local review', async () => {
    const service = memoryService();
    const mirror = mirrorOn(service);
    await mirror.start('/p', 'm', {}, []);
    await mirror.push({ status: 'awaiting-approval', pending: { id: 'ap_1', kind: 'bash', summary: 'x'.repeat(600) } });
    await mirror.push({ pending: { id: 'ap_2', kind: 'edit', summary: 'curto', requiresLocalReview: true } });
    await mirror.push({ pending: { id: 'ap_3', kind: 'edit', summary: 'curto' } });
    const pendings = service.events().slice(-3).map((u) => u.pending as { summary: string; requiresLocalReview: boolean });
    expect(pendings.map((p) => [p.summary.length, p.requiresLocalReview])).toEqual([
      [500, true],
      [5, true],
      [5, false],
    ]);
  });

  it('remembers handled commands across a restart and acknowledges them again', async () => {
    const service = memoryService();
    let kept: string[] = [];
    const receipts = { load: () => kept, save: (ids: string[]) => (kept = ids) };
    const first = mirrorOn(service, receipts);
    await first.start('/p', 'm', {}, []);
    service.commands.set('s1', [{ id: 'k1', kind: 'stop' }]);
    expect((await first.poll()).map((c) => c.id)).toEqual(['k1']);
    first.handled('k1');

    const second = mirrorOn(service, receipts);
    await second.start('/p', 'm', {}, []);
    service.commands.set('s2', [{ id: 'k1', kind: 'stop' }, { id: 'k2', kind: 'approve', approvalId: 'ap_1' }]);
    expect(await second.poll()).toEqual([{ id: 'k2', kind: 'approve', approvalId: 'ap_1' }]);
    service.sent.length = 0;
    await second.poll();
    expect(service.sent.find((s) => s.method === 'PATCH')?.body).toEqual({ ids: ['k1'] });
  });

  it('acknowledges at most a hundred commands per poll', async () => {
    const service = memoryService();
    const mirror = mirrorOn(service);
    await mirror.start('/p', 'm', {}, []);
    for (let k = 0; k < 130; k++) mirror.handled(`k${k}`);
    await mirror.poll();
    await mirror.poll();
    const patches = service.sent.filter((s) => s.method === 'PATCH').map((s) => (s.body!.ids as string[]).length);
    expect(patches).toEqual([100, 30]);
  });

  it('deletes the session that a connection still waiting when it ended makes', async () => {
    const service = memoryService();
    service.state.holdCreate = () => {};
    const mirror = mirrorOn(service);
    const started = mirror.start('/p', 'm', {}, []);
    await Promise.resolve();
    await mirror.end();
    service.state.holdCreate!();
    await started;
    expect(service.sent.filter((s) => s.method !== 'POST' || s.path !== '').map((s) => `${s.method} ${s.path}`)).toEqual(['DELETE /s1']);
    expect(mirror.id).toBeNull();
  });

  it('is online for 15 s after the last answer', async () => {
    const service = memoryService();
    let now = 1000;
    const mirror = mirrorOn(service, undefined, () => now);
    expect(mirror.online).toBe(false);
    await mirror.start('/p', 'm', {}, []);
    now += 14_999;
    expect(mirror.online).toBe(true);
    now += 1;
    expect(mirror.online).toBe(false);
  });
});
