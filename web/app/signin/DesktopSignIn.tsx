import { ArrowUpRight, ChevronDown, KeyRound, LockKeyhole } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { bearerRequest } from '../bearer-request';
import { Wordmark } from '../brand-marks';
import { invoke, listen } from '../bridge';
import { openUrl } from '../desktop/open-url';
import { serverConfig } from '../desktop/server-config';
import { timeoutSignal } from '../timeout-signal';
import {
  acceptCallbackLink,
  authorizationLifetimeMs,
  authorizationUrl,
  exchangeCode,
  forgetPendingAuthorization,
  loadPendingAuthorization,
  newAuthorization,
  storePendingAuthorization,
  type PendingAuthorization,
  type SignInMethod,
} from './authorization';
import { signInProviders } from './provider-icons';

export const deepLinkEvent = 'deep-link://new-url';

export const accountCheckFailedText = 'Não foi possível confirmar a conta. Inicia novamente o login.';
export const serverUnreachableText = 'Não foi possível ligar ao servidor. Verifica a ligação e recomeça o login.';
export const browserStartFailedText = 'Não foi possível abrir o browser. Tenta Abrir novamente.';
export const browserReopenFailedText = 'Não foi possível abrir o browser. Recomeça o login.';
export const expiredText = 'O pedido expirou. Escolhe um método para voltar a entrar.';

const exchangeTimeoutMs = 20_000;
const providersTimeoutMs = 10_000;

function failureText(error: unknown): string {
  const name = (error as { name?: unknown } | null)?.name;
  if (name === 'TimeoutError' || name === 'TypeError') return serverUnreachableText;
  return error instanceof Error ? error.message : String(error);
}

function urlList(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((item): item is string => typeof item === 'string') : [];
}

// The sign-in screen: opens the service's sign-in page in the system browser and finishes when
// the browser hands back the deep link (or the user pastes it).
export function DesktopSignIn({ onAuthed }: { onAuthed(token: string): Promise<void> }) {
  const serverUrl = serverConfig.serverUrl;
  const [pending, setPendingState] = useState<PendingAuthorization | null>(() => loadPendingAuthorization());
  const [waiting, setWaiting] = useState(() => pending !== null);
  const [providerIds, setProviderIds] = useState<string[]>([]);
  const [providersFailed, setProvidersFailed] = useState(false);
  const [providerReloads, setProviderReloads] = useState(0);
  const [pasted, setPasted] = useState('');
  const [exchanging, setExchangingState] = useState(false);
  const [starting, setStartingState] = useState(false);
  const [error, setError] = useState<string | null>(null);

  // Links can arrive twice in one tick (the event and the start links): the guards are refs.
  const pendingRef = useRef(pending);
  const exchangingRef = useRef(false);
  const startingRef = useRef(false);
  const exchange = useRef<AbortController | null>(null);
  const lastStartUrl = useRef<string | null>(null);
  const onAuthedRef = useRef(onAuthed);
  onAuthedRef.current = onAuthed;

  const setPending = (value: PendingAuthorization | null) => {
    pendingRef.current = value;
    setPendingState(value);
  };
  const setExchanging = (value: boolean) => {
    exchangingRef.current = value;
    setExchangingState(value);
  };
  const setStarting = (value: boolean) => {
    startingRef.current = value;
    setStartingState(value);
  };

  const resetAuthorization = useCallback(() => {
    exchange.current?.abort();
    exchange.current = null;
    setPending(null);
    lastStartUrl.current = null;
    forgetPendingAuthorization();
    setWaiting(false);
    setExchanging(false);
    setPasted('');
  }, []);

  const startAuthorization = async (method?: SignInMethod) => {
    if (startingRef.current || exchangingRef.current) return;
    resetAuthorization();
    setStarting(true);
    setError(null);
    try {
      const created = await newAuthorization();
      setPending(created);
      storePendingAuthorization(created);
      const url = authorizationUrl(serverUrl, created, method);
      lastStartUrl.current = url;
      setWaiting(true);
      await openUrl(url);
    } catch {
      setError(browserStartFailedText);
    } finally {
      setStarting(false);
    }
  };

  const handleCallbackLink = useCallback(
    async (link: string) => {
      const current = pendingRef.current;
      if (!current || exchangingRef.current) return;
      const controller = new AbortController();
      exchange.current = controller;
      setExchanging(true);
      setError(null);
      try {
        const code = acceptCallbackLink(link, current);
        const signal = timeoutSignal(exchangeTimeoutMs, controller.signal);
        const token = await exchangeCode(serverUrl, code, current, signal);
        const account = await bearerRequest(`${serverUrl}/api/me`, { token }, { signal });
        account.body?.cancel().catch(() => {});
        if (!account.ok) throw new Error(accountCheckFailedText);
        if (!controller.signal.aborted && pendingRef.current === current) {
          await onAuthedRef.current(token);
          resetAuthorization();
        }
      } catch (failure) {
        if (!controller.signal.aborted) setError(failureText(failure));
      } finally {
        if (exchange.current === controller) {
          exchange.current = null;
          setExchanging(false);
        }
      }
    },
    [serverUrl, resetAuthorization],
  );
  const handleRef = useRef(handleCallbackLink);
  handleRef.current = handleCallbackLink;

  // The running exchange ends with the screen.
  useEffect(() => () => exchange.current?.abort(), []);

  useEffect(() => {
    const controller = new AbortController();
    setProvidersFailed(false);
    fetch(`${serverUrl}/api/auth/providers`, { signal: timeoutSignal(providersTimeoutMs, controller.signal) })
      .then(async (response) => {
        if (!response.ok) throw new Error(`HTTP ${response.status}`);
        const offered = (await response.json()) as unknown;
        if (!offered || typeof offered !== 'object' || Array.isArray(offered)) throw new Error('lista inválida');
        if (!controller.signal.aborted) setProviderIds(Object.keys(offered));
      })
      .catch(() => {
        if (!controller.signal.aborted) setProvidersFailed(true);
      });
    return () => controller.abort();
  }, [serverUrl, providerReloads]);

  // Links from the deep-link plugin: new ones as they come, then those the app was started with.
  useEffect(() => {
    let mounted = true;
    let unlisten: (() => void) | undefined;
    const hand = (urls: unknown) => {
      for (const url of urlList(urls)) if (mounted) void handleRef.current(url);
    };
    listen(deepLinkEvent, hand)
      .then(
        (stop) => {
          if (mounted) unlisten = stop;
          else stop();
        },
        () => {},
      )
      .then(() => (mounted ? invoke('plugin:deep-link|get_current') : null))
      .then(hand, () => {});
    return () => {
      mounted = false;
      unlisten?.();
    };
  }, []);

  useEffect(() => {
    if (!waiting || !pending) return;
    const left = Math.max(0, authorizationLifetimeMs - (Date.now() - pending.createdAt));
    const timer = setTimeout(() => {
      resetAuthorization();
      setError(expiredText);
    }, left);
    return () => clearTimeout(timer);
  }, [waiting, pending, resetAuthorization]);

  const reopen = () => {
    const url = lastStartUrl.current;
    if (!url) {
      void startAuthorization();
      return;
    }
    openUrl(url).catch(() => setError(browserReopenFailedText));
  };

  const offered = signInProviders.filter((provider) => providerIds.includes(provider.id));
  const host = new URL(serverUrl).hostname;

  return (
    <div className="vb-login">
      <div className="vb-login-card">
        <div className="vb-login-brand">
          <Wordmark width={216} />
        </div>
        <h1 className="vb-login-title">{waiting ? 'Continua no browser' : 'Bem-vindo de volta'}</h1>
        <p className="vb-login-sub">
          {waiting
            ? 'Conclui a entrada com a tua conta. Voltamos a ligar-te aqui automaticamente.'
            : 'As tuas ideias, conversas e projetos. Num só lugar.'}
        </p>
        {waiting ? (
          <div className="vb-login-metodos">
            <p className="vb-login-status" role="status">
              {exchanging ? 'A confirmar a tua conta…' : 'À espera da autorização…'}
            </p>
            <button type="button" className="vb-login-primario" disabled={exchanging || starting} onClick={reopen}>
              Abrir novamente
              <ArrowUpRight size={18} aria-hidden="true" />
            </button>
            <button
              type="button"
              className="vb-login-texto"
              onClick={() => {
                resetAuthorization();
                setError(null);
              }}
            >
              Cancelar e escolher outro método
            </button>
            <details className="vb-login-manual">
              <summary>
                A app não abriu?
                <ChevronDown size={16} aria-hidden="true" />
              </summary>
              <div className="vb-login-campo">
                <label htmlFor="desktop-auth-code">Ligação copiada no browser</label>
                <input
                  id="desktop-auth-code"
                  type="password"
                  placeholder="Cola a ligação de autorização"
                  spellCheck={false}
                  autoComplete="off"
                  value={pasted}
                  onChange={(event) => setPasted(event.target.value)}
                  onKeyDown={(event) => {
                    if (event.key !== 'Enter') return;
                    event.preventDefault();
                    void handleCallbackLink(pasted);
                  }}
                />
                <button
                  type="button"
                  className="vb-login-primario"
                  disabled={exchanging || pasted.trim() === ''}
                  onClick={() => void handleCallbackLink(pasted)}
                >
                  Concluir entrada
                </button>
              </div>
            </details>
          </div>
        ) : (
          <div className="vb-login-metodos">
            {offered.map(({ id, label, icon: Icon }) => (
              <button key={id} type="button" className="vb-provider" disabled={starting} onClick={() => void startAuthorization(id)}>
                <Icon />
                Continuar com {label}
              </button>
            ))}
            <button type="button" className="vb-provider" disabled={starting} onClick={() => void startAuthorization('passkey')}>
              <KeyRound size={19} aria-hidden="true" />
              Entrar com passkey
            </button>
            {providersFailed ? (
              <button type="button" className="vb-login-texto" onClick={() => setProviderReloads((n) => n + 1)}>
                Métodos indisponíveis. Tentar carregar novamente
              </button>
            ) : null}
            <div className="vb-login-divisor">ou</div>
            <button type="button" className="vb-login-primario" disabled={starting} onClick={() => void startAuthorization()}>
              Continuar com email
              <ArrowUpRight size={18} aria-hidden="true" />
            </button>
            <button
              type="button"
              className="vb-login-texto"
              disabled={starting}
              onClick={() => void startAuthorization('register')}
            >
              Ainda não tens conta? Criar conta
            </button>
          </div>
        )}
        {error ? (
          <p className="vb-login-erro" role="alert">
            {error}
          </p>
        ) : null}
        <footer className="vb-login-rodape">
          <LockKeyhole size={13} aria-hidden="true" />
          {host}
        </footer>
      </div>
    </div>
  );
}
