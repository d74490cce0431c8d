import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, type FakeBridge } from '../../test/fake-bridge';
import { FakeService, jsonResponse, type RecordedRequest } from '../../test/fake-service';
import { pendingAuthorizationKey, type PendingAuthorization } from './authorization';
import { DesktopSignIn } from './DesktopSignIn';

const token = 'T'.repeat(43);
const code = 'c'.repeat(60);

// Lets promises and timers up to `ms` run, inside act.
async function advance(ms = 0): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

function hanging(request: RecordedRequest): Promise<Response> {
  return new Promise((_, fail) => request.signal?.addEventListener('abort', () => fail(request.signal?.reason)));
}

// A turn of the event loop in real time (setImmediate is not faked here).
const realTurn = () =>
  new Promise<void>((done) => (globalThis as unknown as { setImmediate(fn: () => void): void }).setImmediate(done));

// Waits until the browser was asked to open.
async function untilStarted(): Promise<void> {
  for (let i = 0; i < 200 && !screen.queryByText('À espera da autorização…'); i++) await act(realTurn);
  await advance();
}

function storedPending(): PendingAuthorization {
  return JSON.parse(sessionStorage.getItem(pendingAuthorizationKey) ?? 'null') as PendingAuthorization;
}

function linkFor(pending: PendingAuthorization): string {
  return `morquelta://auth?state=${pending.state}&code=${code}`;
}

describe('DesktopSignIn', () => {
  let bridge: FakeBridge;
  let service: FakeService;
  let onAuthed: ReturnType<typeof vi.fn<(token: string) => Promise<void>>>;

  beforeEach(() => {
    // setImmediate stays real: the digest of a new authorisation finishes off the script thread.
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
    bridge = installFakeBridge()
      .handle('plugin:opener|open_url', () => null)
      .handle('plugin:deep-link|get_current', () => null);
    service = new FakeService()
      .on('GET', '/api/auth/providers', () => jsonResponse({ github: {}, google: {}, 'outro-fornecedor': {} }))
      .on('POST', '/api/auth/mobile-exchange', () => jsonResponse({ token }))
      .on('GET', '/api/me', () => jsonResponse({ user: { email: 'a@b.pt' } }));
    vi.stubGlobal('fetch', service.fetch);
    onAuthed = vi.fn(async () => {});
  });
  afterEach(() => vi.unstubAllGlobals());

  async function startWithEmail(): Promise<PendingAuthorization> {
    render(<DesktopSignIn onAuthed={onAuthed} />);
    await advance();
    fireEvent.click(screen.getByRole('button', { name: /Continuar com email/ }));
    await untilStarted();
    return storedPending();
  }

  const exchanges = () => service.requests.filter((r) => r.path === '/api/auth/mobile-exchange');

  it('offers the known providers in order, then opens the e-mail start page in the browser', async () => {
    render(<DesktopSignIn onAuthed={onAuthed} />);
    await advance();
    const labels = screen.getAllByRole('button').map((b) => b.textContent);
    expect(labels.slice(0, 3)).toEqual(['Continuar com Google', 'Continuar com GitHub', 'Entrar com passkey']);
    fireEvent.click(screen.getByRole('button', { name: /Continuar com email/ }));
    await untilStarted();
    const pending = storedPending();
    expect(bridge.callsTo('plugin:opener|open_url')).toEqual([
      { url: `http://127.0.0.1:3100/mobile-auth?client=desktop&state=${pending.state}&challenge=${pending.challenge}` },
    ]);
    expect(screen.getByRole('heading').textContent).toBe('Continua no browser');
    expect(screen.getByRole('status').textContent).toBe('À espera da autorização…');
  });

  it('shows the retry button when the provider list fails, and loads it again', async () => {
    service.on('GET', '/api/auth/providers', () => jsonResponse({}, { status: 500 }));
    render(<DesktopSignIn onAuthed={onAuthed} />);
    await advance();
    expect(screen.queryByText(/Continuar com Google/)).toBeNull();
    service.on('GET', '/api/auth/providers', () => jsonResponse({ google: {} }));
    fireEvent.click(screen.getByRole('button', { name: 'Métodos indisponíveis. Tentar carregar novamente' }));
    await advance();
    expect(screen.getByRole('button', { name: /Continuar com Google/ })).toBeTruthy();
    expect(screen.queryByText(/Métodos indisponíveis/)).toBeNull();
  });

  it('runs one exchange at a time, ignores a second link, and hands the credential over', async () => {
    const pending = await startWithEmail();
    let answer!: (response: Response) => void;
    service.on('POST', '/api/auth/mobile-exchange', () => new Promise<Response>((done) => (answer = done)));
    bridge.emit('deep-link://new-url', [linkFor(pending)]);
    await advance();
    bridge.emit('deep-link://new-url', [linkFor(pending)]);
    fireEvent.change(screen.getByPlaceholderText('Cola a ligação de autorização'), { target: { value: linkFor(pending) } });
    fireEvent.keyDown(screen.getByPlaceholderText('Cola a ligação de autorização'), { key: 'Enter' });
    await advance();
    expect(screen.getByRole('status').textContent).toBe('A confirmar a tua conta…');
    expect(exchanges()).toHaveLength(1);
    expect(exchanges()[0].body).toEqual({ code, verifier: pending.verifier, state: pending.state });

    answer(jsonResponse({ token }));
    await advance();
    expect(onAuthed).toHaveBeenCalledExactlyOnceWith(token);
    expect(service.last().headers.authorization).toBe(`Bearer ${token}`);
    expect(sessionStorage.getItem(pendingAuthorizationKey)).toBeNull();
    // The same link once more, after success, starts nothing.
    bridge.emit('deep-link://new-url', [linkFor(pending)]);
    await advance();
    expect(exchanges()).toHaveLength(1);
  });

  it('takes the link the application was started with', async () => {
    sessionStorage.setItem(
      pendingAuthorizationKey,
      JSON.stringify({ verifier: 'v'.repeat(43), state: 's'.repeat(43), challenge: 'h'.repeat(43), createdAt: Date.now() }),
    );
    bridge.handle('plugin:deep-link|get_current', () => [`morquelta://auth?state=${'s'.repeat(43)}&code=${code}`]);
    render(<DesktopSignIn onAuthed={onAuthed} />);
    expect(screen.getByRole('heading').textContent).toBe('Continua no browser');
    await advance();
    expect(onAuthed).toHaveBeenCalledWith(token);
  });

  it.each([
    [
      'the exchange takes 20 s',
      () => service.on('POST', '/api/auth/mobile-exchange', hanging),
      20_000,
      'Não foi possível ligar ao servidor. Verifica a ligação e recomeça o login.',
    ],
    [
      'the account check fails',
      () => service.on('GET', '/api/me', () => jsonResponse({ error: 'x' }, { status: 500 })),
      0,
      'Não foi possível confirmar a conta. Inicia novamente o login.',
    ],
    [
      'the network fails',
      () =>
        service.on('POST', '/api/auth/mobile-exchange', () => {
          throw new TypeError('Failed to fetch');
        }),
      0,
      'Não foi possível ligar ao servidor. Verifica a ligação e recomeça o login.',
    ],
    [
      'storing the credential fails',
      () => onAuthed.mockRejectedValue(new Error('O porta-chaves está trancado.')),
      0,
      'O porta-chaves está trancado.',
    ],
  ])('keeps waiting with the error when %s', async (_name, arrange, wait, text) => {
    const pending = await startWithEmail();
    arrange();
    bridge.emit('deep-link://new-url', [linkFor(pending)]);
    if (wait > 0) {
      await advance(wait - 1);
      expect(screen.queryByRole('alert')).toBeNull();
    }
    await advance(wait > 0 ? 1 : 0);
    expect(screen.getByRole('alert').textContent).toBe(text);
    expect(screen.getByRole('status').textContent).toBe('À espera da autorização…');
    expect(storedPending()).toEqual(pending);
  });

  it('gives the mismatch message for Enter in an empty paste field', async () => {
    await startWithEmail();
    fireEvent.keyDown(screen.getByPlaceholderText('Cola a ligação de autorização'), { key: 'Enter' });
    await advance();
    expect(screen.getByRole('alert').textContent).toBe(
      'Esta ligação não corresponde ao pedido atual ou expirou. Inicia novamente o login na app.',
    );
    expect(exchanges()).toHaveLength(0);
  });

  it('expires the waiting screen after ten minutes', async () => {
    await startWithEmail();
    await advance(599_999);
    expect(screen.getByRole('heading').textContent).toBe('Continua no browser');
    await advance(1);
    expect(screen.getByRole('heading').textContent).toBe('Bem-vindo de volta');
    expect(screen.getByRole('alert').textContent).toBe('O pedido expirou. Escolhe um método para voltar a entrar.');
    expect(sessionStorage.getItem(pendingAuthorizationKey)).toBeNull();
  });

  it('cancels a running exchange without a message, and reopens the browser at the same page', async () => {
    const pending = await startWithEmail();
    fireEvent.click(screen.getByRole('button', { name: /Abrir novamente/ }));
    await advance();
    const opened = bridge.callsTo('plugin:opener|open_url');
    expect(opened).toHaveLength(2);
    expect(opened[1]).toEqual(opened[0]);

    service.on('POST', '/api/auth/mobile-exchange', hanging);
    bridge.emit('deep-link://new-url', [linkFor(pending)]);
    await advance();
    fireEvent.click(screen.getByRole('button', { name: 'Cancelar e escolher outro método' }));
    await advance();
    expect(exchanges()[0].signal?.aborted).toBe(true);
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByRole('heading').textContent).toBe('Bem-vindo de volta');
    expect(onAuthed).not.toHaveBeenCalled();
  });

  it('says so when the browser cannot be opened, stays waiting, and offers the address to copy and the paste field', async () => {
    bridge.handle('plugin:opener|open_url', () => {
      throw new Error('no handler');
    });
    const writeText = vi.fn(async () => {});
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText } });
    await startWithEmail();
    expect(screen.getByRole('alert').textContent).toBe('Não foi possível abrir o browser. Tenta Abrir novamente.');
    expect(screen.getByRole('button', { name: /Abrir novamente/ })).toBeTruthy();
    const asked = bridge.callsTo('plugin:opener|open_url')[0].url;
    const address = screen.getByLabelText(/Abre este endereço num browser/) as HTMLInputElement;
    expect(address.value).toBe(asked);
    fireEvent.click(screen.getByRole('button', { name: 'Copiar' }));
    await advance();
    expect(writeText).toHaveBeenCalledWith(asked);
    expect(screen.getByRole('button', { name: 'Copiado' })).toBeTruthy();
    // The paste field is open beside it, for the link that browser hands back.
    expect(screen.getByPlaceholderText('Cola a ligação de autorização').closest('details')?.open).toBe(true);

    // The same page again, refused again, keeps the address; cancelling forgets it.
    fireEvent.click(screen.getByRole('button', { name: /Abrir novamente/ }));
    await advance();
    expect(screen.getByRole('alert').textContent).toBe('Não foi possível abrir o browser. Recomeça o login.');
    expect((screen.getByLabelText(/Abre este endereço num browser/) as HTMLInputElement).value).toBe(asked);
    fireEvent.click(screen.getByRole('button', { name: 'Cancelar e escolher outro método' }));
    await advance();
    expect(screen.queryByLabelText(/Abre este endereço num browser/)).toBeNull();
  });

  it('shows why the browser did not open, and a second try that opens it clears the failure', async () => {
    const reason = 'Browser de teste could not open the address (exit status 3): Não há ecrã disponível';
    let refuse = true;
    bridge.handle('plugin:opener|open_url', () => {
      if (refuse) throw new Error(reason);
      return null;
    });
    await startWithEmail();
    expect(screen.getByRole('alert').textContent).toBe('Não foi possível abrir o browser. Tenta Abrir novamente.');
    expect(screen.getByText(reason)).toBeTruthy();
    refuse = false;
    fireEvent.click(screen.getByRole('button', { name: /Abrir novamente/ }));
    await advance();
    const opened = bridge.callsTo('plugin:opener|open_url');
    expect(opened).toHaveLength(2);
    expect(opened[1]).toEqual(opened[0]);
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.queryByText(reason)).toBeNull();
    expect(screen.queryByLabelText(/Abre este endereço num browser/)).toBeNull();
    expect(screen.getByRole('status').textContent).toBe('À espera da autorização…');
  });
});
