import { useCallback, useEffect, useRef, useState } from 'react';
import { bearerRequest } from '../bearer-request';
import { openUrl } from '../desktop/open-url';
import { failedOnTheWay } from '../server-error';
import { timeoutSignal } from '../timeout-signal';
import { messageOf } from '../ui/text';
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
import { useDeepLinks } from './use-deep-links';

export const accountCheckFailedText = 'Não foi possível confirmar a conta. Inicia novamente o login.';
export const serverUnreachableText = 'Não foi possível ligar ao servidor. Verifica a ligação e recomeça o login.';
export const browserStartFailedText = 'Não foi possível abrir o browser. Tenta Abrir novamente.';
export const browserReopenFailedText = 'Não foi possível abrir o browser. Recomeça o login.';
export const expiredText = 'O pedido expirou. Escolhe um método para voltar a entrar.';

const exchangeTimeoutMs = 20_000;

function reasonOf(error: unknown): string | null {
  return messageOf(error, '').trim() || null;
}

function failureText(error: unknown): string {
  if (failedOnTheWay(error)) return serverUnreachableText;
  return error instanceof Error ? error.message : String(error);
}

// A value held in state for the screen and in a ref for the guards: links can arrive twice in
// one tick (the event and the start links), before a state update shows.
function useGuardedState<T>(initial: T | (() => T)) {
  const [value, setState] = useState(initial);
  const ref = useRef(value);
  const set = useCallback((next: T) => {
    ref.current = next;
    setState(next);
  }, []);
  return [value, set, ref] as const;
}

// The sign-in through the system browser: start an authorisation and open its page, wait for
// the link that comes back (from the deep link or pasted), exchange its code for the credential,
// check the account, and hand the credential to `onAuthed`. A wait expires after ten minutes.
export function useAuthorization(serverUrl: string, onAuthed: (token: string) => Promise<void>) {
  const [pending, setPending, pendingRef] = useGuardedState<PendingAuthorization | null>(() => loadPendingAuthorization());
  const [waiting, setWaiting] = useState(() => pending !== null);
  const [exchanging, setExchanging, exchangingRef] = useGuardedState(false);
  const [starting, setStarting, startingRef] = useGuardedState(false);
  const [pasted, setPasted] = useState('');
  // The screen's message, and the system's own words for why the browser did not open.
  const [shownError, setShownError] = useState<{ text: string; reason: string | null } | null>(null);
  const setError = (text: string | null, reason: string | null = null) => setShownError(text === null ? null : { text, reason });
  const exchange = useRef<AbortController | null>(null);
  const lastStartUrl = useRef<string | null>(null);
  // The start page that the system could not open, for the user to open by hand.
  const [unopenedUrl, setUnopenedUrl] = useState<string | null>(null);
  const onAuthedRef = useRef(onAuthed);
  onAuthedRef.current = onAuthed;

  const resetAuthorization = useCallback(() => {
    exchange.current?.abort();
    exchange.current = null;
    setPending(null);
    lastStartUrl.current = null;
    setUnopenedUrl(null);
    forgetPendingAuthorization();
    setWaiting(false);
    setExchanging(false);
    setPasted('');
  }, [setPending, setExchanging]);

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
    } catch (failure) {
      setError(browserStartFailedText, reasonOf(failure));
      setUnopenedUrl(lastStartUrl.current);
    } finally {
      setStarting(false);
    }
  };

  const handleCallbackLink = async (link: string) => {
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
  };

  // The running exchange ends with the screen.
  useEffect(() => () => exchange.current?.abort(), []);

  useDeepLinks((link) => void handleCallbackLink(link));

  useEffect(() => {
    if (!waiting || !pending) return;
    const left = Math.max(0, authorizationLifetimeMs - (Date.now() - pending.createdAt));
    const timer = setTimeout(() => {
      resetAuthorization();
      setError(expiredText);
    }, left);
    return () => clearTimeout(timer);
  }, [waiting, pending, resetAuthorization]);

  // Trying again clears the failure of the last try.
  const reopen = () => {
    const url = lastStartUrl.current;
    if (!url) {
      void startAuthorization();
      return;
    }
    setError(null);
    setUnopenedUrl(null);
    openUrl(url).catch((failure: unknown) => {
      setError(browserReopenFailedText, reasonOf(failure));
      if (lastStartUrl.current === url) setUnopenedUrl(url);
    });
  };

  const cancel = () => {
    resetAuthorization();
    setError(null);
  };

  return {
    waiting,
    exchanging,
    starting,
    error: shownError?.text ?? null,
    errorReason: shownError?.reason ?? null,
    unopenedUrl,
    pasted,
    setPasted,
    startAuthorization,
    handleCallbackLink,
    reopen,
    cancel,
  };
}

export type Authorization = ReturnType<typeof useAuthorization>;
