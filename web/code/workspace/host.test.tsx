import { act, render } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { AppShell } from '../../app/frame/shell';
import { installFakeBridge } from '../../test/fake-bridge';
import { CodeWorkspaceHost, registeredProjects } from './CodeWorkspaceHost';
import { ComputerRegistration, projectGoneText } from './computer-registration';
import { sessionKey } from './saved-session';
import { loadSavedSession, saveSession } from './session-store';
import { migrateFolderRecords, readSessionList } from './session-list';

interface Sent {
  method: string;
  path: string;
  body: Record<string, unknown>;
}

function registrationService(requests: unknown[]) {
  const sent: Sent[] = [];
  const fetchFn = (async (url: string, init: RequestInit) => {
    const body = JSON.parse(String(init.body)) as Record<string, unknown>;
    sent.push({ method: init.method ?? 'GET', path: url.replace('http://svc', ''), body });
    if (init.method === 'POST') return new Response(JSON.stringify({ id: 'pc1', requests }), { status: 200 });
    return new Response(null, { status: 204 });
  }) as unknown as typeof fetch;
  return { sent, fetchFn };
}

const identity = { name: 'portátil', platform: 'linux', clientId: 'c1' };
const projects = [{ id: '/p/loja', path: '/p/loja', name: 'loja' }];

describe('ComputerRegistration', () => {
  it('computes an open request once and sends its result in every pass that lists it', async () => {
    const service = registrationService([
      { id: 'o1', projectId: '/p/loja', clientSessionId: 's1', resume: false },
      { id: 'o2', projectId: '/p/outra', clientSessionId: 's2', resume: false },
    ]);
    const registration = new ComputerRegistration({ baseUrl: 'http://svc', token: 't', identity, fetchFn: service.fetchFn });
    const open = vi.fn(async () => 'remota-1');
    for (let k = 0; k < 3; k++) await registration.poll(projects, open);
    expect(open).toHaveBeenCalledTimes(1);
    const patches = service.sent.filter((s) => s.method === 'PATCH');
    expect(patches).toHaveLength(6);
    expect(patches.slice(0, 2).map((p) => p.body)).toEqual([
      { requestId: 'o1', sessionId: 'remota-1' },
      { requestId: 'o2', error: projectGoneText },
    ]);
    expect(patches[0].path).toBe('/api/code/computers/pc1');
    expect(service.sent[0].body).toEqual({ ...identity, projects });
    expect([registration.id, registration.online, registration.error]).toEqual(['pc1', true, null]);
  });

  it('reports the service error, else a plain failure, and is offline', async () => {
    const fetchFn = vi
      .fn()
      .mockResolvedValueOnce(new Response(JSON.stringify({ error: 'Conta suspensa.' }), { status: 403 }))
      .mockRejectedValueOnce(new TypeError('Load failed'));
    const registration = new ComputerRegistration({ baseUrl: 'http://svc', token: 't', identity, fetchFn: fetchFn as unknown as typeof fetch });
    await registration.poll(projects, async () => '');
    expect([registration.online, registration.error]).toEqual([false, 'Conta suspensa.']);
    await registration.poll(projects, async () => '');
    expect(registration.error).toBe('Load failed');
  });
});

describe('the account sessions', () => {
  it('registers the recent folders first, then the other folders of the sessions, at most 50', () => {
    localStorage.setItem('vebocode.recents.ana@x.pt', JSON.stringify([{ path: '/p/a', name: 'A', at: 1 }]));
    const sessions = Array.from({ length: 60 }, (_, k) => ({ id: `s${k}`, cwd: `/p/s${k % 55}`, title: '', at: 0 }));
    const list = registeredProjects('ana@x.pt', [{ id: 'x', cwd: '/p/a', title: '', at: 0 }, ...sessions]);
    expect(list).toHaveLength(50);
    expect(list.slice(0, 2)).toEqual([
      { id: '/p/a', path: '/p/a', name: 'A' },
      { id: '/p/s0', path: '/p/s0', name: 's0' },
    ]);
  });

  it('moves the per-folder conversations into the first account only', async () => {
    localStorage.setItem('vebocode.recents.ana@x.pt', JSON.stringify([{ path: '/p/loja', name: 'Loja', at: 1 }, { path: '/p/vazia', name: 'Vazia', at: 1 }]));
    await saveSession('vebocode.sessao./p/loja', [{ kind: 'user', text: 'olá' }], [{ role: 'user', content: 'olá' }], 42);
    await saveSession('vebocode.sessao./p/vazia', [], [], 1);
    const [entry, ...others] = migrateFolderRecords('ana@x.pt');
    expect(others).toEqual([]);
    expect(entry).toMatchObject({ cwd: '/p/loja', title: 'Loja', at: 42 });
    expect(readSessionList('ana@x.pt')).toEqual([entry]);
    expect((await loadSavedSession(sessionKey('ana@x.pt', entry.id)))?.messages).toEqual([{ role: 'user', content: 'olá' }]);
    expect(localStorage.getItem('vebocode.sessao./p/loja')).toBeNull();
    expect(migrateFolderRecords('bruno@x.pt')).toEqual([]);
  });
});

describe('CodeWorkspaceHost', { timeout: 30_000 }, () => {
  it('opens the session of a phone request hidden and refuses it when its workspace does not report within 25 s', async () => {
    vi.useFakeTimers();
    const bridge = installFakeBridge();
    bridge
      .handle('code_computer_info', () => ({ name: 'portátil', platform: 'linux' }))
      .handle('code_project_approved', () => true)
      .handle('code_environment', () => true)
      .handle('code_run_command', () => ({ code: 128, stdout: '', stderr: '', timedOut: false, cancelled: false }));
    localStorage.setItem('vebocode.recents', JSON.stringify([{ path: '/p/loja', name: 'loja', at: 1 }]));
    const patches: unknown[] = [];
    let requests: unknown[] = [{ id: 'o1', projectId: '/p/loja', clientSessionId: 'novo', resume: false }];
    vi.spyOn(globalThis, 'fetch').mockImplementation(async (url, init) => {
      const path = String(url);
      if (path.endsWith('/api/code/computers') && init?.method === 'POST') return new Response(JSON.stringify({ id: 'pc1', requests }));
      if (init?.method === 'PATCH') {
        patches.push(JSON.parse(String(init.body)));
        requests = [];
      }
      // The session mirror never gets a session: the workspace never reports.
      return new Response(JSON.stringify({ error: 'não' }), { status: 503 });
    });
    const shell: AppShell = { activePath: '/code', user: { name: 'Ana', email: 'ana@x.pt' }, onNavigate: () => {}, onSignOut: () => {} };
    render(<CodeWorkspaceHost visible serverUrl="http://svc" token="t" user={shell.user} shell={shell} onUnauthorized={() => {}} />);
    await act(() => vi.advanceTimersByTimeAsync(100));
    expect(readSessionList('ana@x.pt').map((s) => s.id)).toEqual(['novo']);
    expect(document.querySelectorAll('.vb-code-workspace-slot')).toHaveLength(2);
    expect(document.querySelectorAll('.vb-code-workspace-slot[hidden]')).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(25_000));
    expect(patches).toEqual([{ requestId: 'o1', error: 'A sessão demorou a abrir. Tenta retomá-la no histórico.' }]);
  });
});
