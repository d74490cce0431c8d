import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { withWorkGroups } from '../../work/client/work-group';
import { clearToken, loadToken, saveToken, signOutDevice } from '../desktop/credentials';
import { DesktopTransport } from '../desktop/desktop-transport';
import { watchKeyringWait } from '../signin/keyring-wait';

// The session credential: loaded from the keychain at start, stored after a sign-in, forgotten
// at sign-out; and the service client made with it. `onSignedOut` clears what the session held.
export function useSession(serverUrl: string, onSignedOut: () => void) {
  const [token, setToken] = useState<string | null>(null);
  const [tokenLoading, setTokenLoading] = useState(true);
  const [tokenReadError, setTokenReadError] = useState<string | null>(null);
  // Said under the logo while the credential's read waits on the system keyring.
  const [keyringWait, setKeyringWait] = useState<string | null>(null);
  const signedOut = useRef(onSignedOut);
  signedOut.current = onSignedOut;

  // Every 401 ends up here: the service is not told, the stored credential goes.
  const signOutLocal = useCallback(() => {
    void clearToken();
    signedOut.current();
    setToken(null);
  }, []);

  const transport = useMemo(
    () => (token ? withWorkGroups(new DesktopTransport(serverUrl, token, signOutLocal)) : null),
    [serverUrl, token, signOutLocal],
  );

  const signOut = useCallback(() => {
    if (token) void signOutDevice(serverUrl, token);
    signOutLocal();
  }, [serverUrl, token, signOutLocal]);

  useEffect(() => {
    let mounted = true;
    const stopWatching = watchKeyringWait((line) => mounted && setKeyringWait(line));
    void loadToken().then((stored) => {
      stopWatching();
      if (!mounted) return;
      setKeyringWait(null);
      setToken(stored.token);
      setTokenReadError(stored.readError);
      setTokenLoading(false);
    });
    return () => {
      mounted = false;
      stopWatching();
    };
  }, []);

  const onAuthed = useCallback(async (credential: string) => {
    await saveToken(credential);
    setTokenReadError(null);
    setToken(credential);
  }, []);

  return { token, tokenLoading, tokenReadError, keyringWait, transport, signOutLocal, signOut, onAuthed };
}

export type Session = ReturnType<typeof useSession>;
