import { bearerRequest } from '../bearer-request';
import { NativeCommandError } from '../bridge';
import { tokenNative } from '../native';
import { timeoutSignal } from '../timeout-signal';

// The session credential lives in the system keychain, behind the native token commands.

export const saveTokenFailedText =
  'Não foi possível guardar a sessão neste computador. Verifica as permissões da app e tenta novamente.';

const signOutTimeoutMs = 5_000;

export interface StoredToken {
  token: string | null;
  // Why the stored credential could not be read (the keychain's own message), shown on the
  // sign-in screen: the user is not signed out, the keychain is out of reach.
  readError: string | null;
}

// Any failure reads as "no credential", so the start shows the sign-in screen; a failure the
// native side put in words comes with it.
export async function loadToken(): Promise<StoredToken> {
  try {
    const token = await tokenNative.get();
    return { token: typeof token === 'string' ? token : null, readError: null };
  } catch (error) {
    const text = error instanceof NativeCommandError ? error.message : '';
    return { token: null, readError: text !== '' ? text : null };
  }
}

export async function saveToken(token: string): Promise<void> {
  try {
    await tokenNative.set(token);
  } catch (error) {
    const text = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
    throw new Error(text !== '' ? text : saveTokenFailedText);
  }
}

export function clearToken(): Promise<void> {
  return tokenNative.clear().then(
    () => undefined,
    () => undefined,
  );
}

// Tells the service that this device signed out. Fire and forget: nothing waits for it or
// hears about its failure, and the reply is never read.
export function signOutDevice(
  serverUrl: string,
  token: string,
  fetchFn?: typeof fetch,
): Promise<void> {
  try {
    const init = { method: 'DELETE', signal: timeoutSignal(signOutTimeoutMs) };
    return bearerRequest(`${serverUrl}/api/auth/device/current`, { token }, init, { fetchFn }).then(
      () => undefined,
      () => undefined,
    );
  } catch {
    return Promise.resolve();
  }
}
