import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useEffect } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, type FakeBridge } from '../../test/fake-bridge';
import { FakeService, jsonResponse } from '../../test/fake-service';
import { usePlatform } from '../providers';
import { currentNotices, dismissNotice } from '../ui/toast';
import { AppRoot } from './AppRoot';

// The pages are stand-ins that show what the root handed them.
const seen = vi.hoisted(() => ({ codeMounts: 0, platform: null as null | { pathname?: string; navigate(p: string): void } }));

vi.mock('../../chat/screen/ChatScreen', () => ({
  ChatScreen: (props: { initialMode: string; initialConversation?: { title: string }; onSignOut(): void }) => {
    const platform = usePlatform();
    seen.platform = platform;
    return (
      <div data-testid="chat">
        {props.initialMode}:{props.initialConversation?.title ?? '-'}
        <button type="button" onClick={props.onSignOut}>
          sair
        </button>
      </div>
    );
  },
}));
vi.mock('../settings/SettingsDialog', () => ({
  SettingsDialog: ({ open, section }: { open: boolean; section: string }) =>
    open ? <div data-testid="settings">{section}</div> : null,
}));
vi.mock('../../code/workspace/CodeWorkspaceHost', () => ({
  CodeWorkspaceHost: ({ visible }: { visible: boolean }) => {
    useEffect(() => {
      seen.codeMounts += 1;
    }, []);
    return <div data-testid="code">{String(visible)}</div>;
  },
}));
vi.mock('../../work/local/ApprovalCard', () => ({ ApprovalCard: () => <div data-testid="approval" /> }));

const token = 'T'.repeat(43);

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((ok) => (resolve = ok));
  return { promise, resolve };
}

describe('AppRoot', () => {
  let bridge: FakeBridge;
  let service: FakeService;

  beforeEach(() => {
    seen.codeMounts = 0;
    seen.platform = null;
    bridge = installFakeBridge()
      .handle('token_get', () => token)
      .handle('token_set', () => null)
      .handle('token_clear', () => null)
      .handle('plugin:opener|open_url', () => null)
      .handle('plugin:deep-link|get_current', () => null);
    service = new FakeService()
      .on('GET', '/api/auth/providers', () => jsonResponse({}))
      .on('GET', '/api/me', () => jsonResponse({ user: { name: 'Ana', email: 'ana@x.pt' }, visionEnabled: true }))
      .on('GET', '/api/models', () => jsonResponse({ models: [] }))
      .on('GET', '/api/conversations', () => jsonResponse({ conversations: [], nextCursor: null }))
      .on('POST', '/api/auth/handoff', () => jsonResponse({ code: 'h' }))
      .on('DELETE', '/api/auth/device/current', () => new Response(null, { status: 204 }));
    vi.stubGlobal('fetch', service.fetch);
  });
  afterEach(() => vi.unstubAllGlobals());

  const paths = () => service.requests.map((r) => `${r.method} ${r.path}`);
  const navigate = (path: string) => act(() => seen.platform!.navigate(path));

  async function signedIn() {
    render(<AppRoot />);
    await screen.findByTestId('chat');
  }

  it('loads the account, the models and the conversations in that order, with the credential', async () => {
    await signedIn();
    expect(paths()).toEqual(['GET /api/me', 'GET /api/models', 'GET /api/conversations']);
    expect(service.requests.every((r) => r.headers.authorization === `Bearer ${token}`)).toBe(true);
    expect(screen.getByTestId('chat').textContent).toMatch(/^chat:-/);
  });

  it('shows the sign-in screen without calling the account when no credential is stored', async () => {
    bridge.handle('token_get', () => null);
    render(<AppRoot />);
    expect(await screen.findByText('Bem-vindo de volta')).toBeTruthy();
    // The providers are asked for by an effect of the sign-in screen, which may run after its first paint.
    await waitFor(() => expect(paths()).toEqual(['GET /api/auth/providers']));
  });

  it('shows the offline card when the account fails, and its retry loads everything again', async () => {
    service.on('GET', '/api/me', () => jsonResponse({ error: 'x' }, { status: 500 }));
    render(<AppRoot />);
    expect((await screen.findByText(/^Servidor: /)).textContent).toBe('Servidor: http://127.0.0.1:3100');
    service.on('GET', '/api/me', () => jsonResponse({ user: { name: null, email: 'ana@x.pt' } }));
    fireEvent.click(screen.getByRole('button', { name: 'Tentar de novo' }));
    await screen.findByTestId('chat');
    expect(paths()).toEqual(['GET /api/me', 'GET /api/me', 'GET /api/models', 'GET /api/conversations']);
  });

  it.each([
    ['the account gets no answer', '/api/me', () => Promise.reject(new TypeError('Failed to fetch')), ['Não foi possível ligar ao servidor.']],
    ['the account times out', '/api/me', () => Promise.reject(new DOMException('O pedido demorou demasiado.', 'TimeoutError')), ['Não foi possível ligar ao servidor.']],
    ['the account answers 500', '/api/me', () => jsonResponse({ error: 'x' }, { status: 500 }), ['O servidor respondeu com um erro.', 'Código do erro: 500']],
    ['the models answer 503', '/api/models', () => jsonResponse({}, { status: 503 }), ['O servidor respondeu com um erro.', 'Código do erro: 503']],
  ])('blames the connection on the offline card only when it failed: %s', async (_name, path, answer, lines) => {
    service.on('GET', path, answer);
    render(<AppRoot />);
    await screen.findByText(/^Servidor: /);
    const card = document.querySelector('.vb-offline-card')!;
    expect([...card.querySelectorAll('p')].map((p) => p.textContent)).toEqual([...lines, 'Servidor: http://127.0.0.1:3100']);
    expect(card.querySelector('.vb-offline-retry')?.textContent).toBe('Tentar de novo');
  });

  it.each([
    ['the account', '/api/me'],
    ['the models', '/api/models'],
  ])('signs out locally when %s answers 401', async (_name, path) => {
    service.on('GET', path, () => jsonResponse({ error: 'no' }, { status: 401 }));
    render(<AppRoot />);
    await screen.findByText('Bem-vindo de volta');
    expect(bridge.callsTo('token_clear')).toHaveLength(1);
    expect(paths()).not.toContain('DELETE /api/auth/device/current');
  });

  it('tells the service of the user’s own sign-out and forgets the credential', async () => {
    await signedIn();
    fireEvent.click(screen.getByRole('button', { name: 'sair' }));
    await screen.findByText('Bem-vindo de volta');
    expect(paths()).toContain('DELETE /api/auth/device/current');
    expect(service.requests.find((r) => r.method === 'DELETE')!.headers.authorization).toBe(`Bearer ${token}`);
    expect(bridge.callsTo('token_clear')).toHaveLength(1);
  });

  it('stores the credential of a sign-in and then loads the account', async () => {
    bridge.handle('token_get', () => null);
    // A sign-in waiting in the browser, whose link started the application.
    sessionStorage.setItem(
      'vb-desktop-authorization',
      JSON.stringify({ verifier: 'v'.repeat(43), state: 's'.repeat(43), challenge: 'c'.repeat(43), createdAt: Date.now() }),
    );
    bridge.handle('plugin:deep-link|get_current', () => [`morquelta://auth?state=${'s'.repeat(43)}&code=${'k'.repeat(60)}`]);
    service.on('POST', '/api/auth/mobile-exchange', () => jsonResponse({ token }));
    render(<AppRoot />);
    await screen.findByTestId('chat');
    expect(bridge.callsTo('token_set')).toEqual([{ token }]);
    expect(paths().slice(-3)).toEqual(['GET /api/me', 'GET /api/models', 'GET /api/conversations']);
  });

  it('shows the conversation of the last navigation whatever the order of the replies', async () => {
    const first = deferred<Response>();
    const second = deferred<Response>();
    service.on('GET', '/api/conversations/a', () => first.promise).on('GET', '/api/conversations/b', () => second.promise);
    await signedIn();
    navigate('/chat/a');
    expect(screen.getByRole('heading').textContent).toBe('A abrir conversa…');
    navigate('/chat/b#msg-m9');
    await act(async () => second.resolve(jsonResponse({ conversation: { id: 'b', title: 'Bê' }, messages: [] })));
    await act(async () => first.resolve(jsonResponse({ conversation: { id: 'a', title: 'Á' }, messages: [] })));
    expect(screen.getByTestId('chat').textContent).toMatch(/^chat:Bê/);
    expect(seen.platform!.pathname).toBe('/chat/b#msg-m9');
  });

  it('shows the failure frame of a conversation, whose retry reads it again', async () => {
    let reads = 0;
    service.on('GET', '/api/conversations/a', () => (++reads === 1 ? jsonResponse({}, { status: 500 }) : jsonResponse({ conversation: { title: 'A' }, messages: [] })));
    await signedIn();
    navigate('/chat/a');
    await screen.findByText('Não foi possível abrir a conversa');
    fireEvent.click(screen.getByRole('button', { name: 'Tentar novamente' }));
    expect((await screen.findByTestId('chat')).textContent).toMatch(/^chat:A/);
  });

  it.each([
    ['gets no answer', () => Promise.reject(new TypeError('Failed to fetch')), 'Verifica a ligação e tenta novamente.'],
    ['answers 500', () => jsonResponse({ error: 'x' }, { status: 500 }), 'O servidor respondeu com um erro (código 500). Tenta novamente.'],
    ['answers with a body that is not JSON', () => new Response('<html>', { status: 200 }), 'O servidor respondeu com um erro. Tenta novamente.'],
  ])('blames the connection for a conversation only when the request %s', async (_name, answer, text) => {
    service.on('GET', '/api/conversations/a', answer);
    await signedIn();
    navigate('/chat/a');
    expect((await screen.findByRole('alert')).textContent).toBe(text);
    expect(screen.getByRole('button', { name: 'Tentar novamente' })).toBeTruthy();
  });

  it('says a conversation the service no longer has is gone, not that the connection failed', async () => {
    service.on('GET', '/api/conversations/a', () => jsonResponse({ error: 'Conversa não encontrada.' }, { status: 404 }));
    await signedIn();
    navigate('/chat/a');
    expect((await screen.findByRole('alert')).textContent).toBe('Esta conversa já não existe.');
    expect(screen.queryByText('Verifica a ligação e tenta novamente.')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Tentar novamente' })).toBeNull();
  });

  it('opens the settings for a settings path or Control+",", and the web for paths it does not show', async () => {
    await signedIn();
    navigate('/settings#aparencia');
    expect(screen.getByTestId('settings').textContent).toBe('appearance');
    expect(screen.getByTestId('chat')).toBeTruthy();
    navigate('/pricing');
    await vi.waitFor(() => expect(bridge.callsTo('plugin:opener|open_url')).toHaveLength(1));
    expect(bridge.callsTo('plugin:opener|open_url')[0].url).toBe('http://127.0.0.1:3100/desktop-open?code=h&to=%2Fpricing');
    expect(seen.platform!.pathname).toBe('/chat');
    fireEvent.keyDown(window, { key: ',', ctrlKey: true });
    expect(screen.getByTestId('settings').textContent).toBe('general');
  });

  it('keeps the code workspace mounted and shows it only on "/code"', async () => {
    await signedIn();
    navigate('/work');
    expect(screen.getByTestId('chat').textContent).toMatch(/^work:/);
    navigate('/code');
    expect(screen.queryByTestId('chat')).toBeNull();
    expect(screen.queryByTestId('approval')).toBeNull();
    expect(screen.getByTestId('code').textContent).toBe('true');
    navigate('/library');
    expect(screen.getByTestId('code').textContent).toBe('false');
    expect(screen.getByTestId('code').parentElement!.hidden).toBe(true);
    expect(screen.getByTestId('approval')).toBeTruthy();
    expect(seen.codeMounts).toBe(1);
  });

  it('mounts no code workspace for an account without an e-mail', async () => {
    service.on('GET', '/api/me', () => jsonResponse({ user: { name: 'Sem email' } }));
    await signedIn();
    expect(screen.queryByTestId('code')).toBeNull();
  });

  it('opens nothing for Control+"," on the sign-in screen', async () => {
    bridge.handle('token_get', () => null);
    render(<AppRoot />);
    await screen.findByText('Bem-vindo de volta');
    fireEvent.keyDown(window, { key: ',', ctrlKey: true });
    expect(screen.queryByTestId('settings')).toBeNull();
  });

  it('says on the sign-in screen that the keychain could not be read', async () => {
    const unreadable = 'Não foi possível ler a sessão no porta-chaves do sistema.';
    bridge.handle('token_get', () => {
      throw new Error(unreadable);
    });
    render(<AppRoot />);
    expect((await screen.findByRole('alert')).textContent).toBe(unreadable);
  });

  it('tells once, signed in or not, that the approved folders were found damaged', async () => {
    for (const notice of currentNotices()) dismissNotice(notice.id);
    const damaged = 'O ficheiro das pastas autorizadas do Vebo Code estava danificado.';
    bridge.handle('token_get', () => null).handle('code_roots_notice', () => damaged);
    render(<AppRoot />);
    await waitFor(() => expect(currentNotices().map((n) => n.message)).toEqual([damaged]));
    expect(bridge.callsTo('code_roots_notice')).toHaveLength(1);
  });
});
