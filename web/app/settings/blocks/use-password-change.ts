// Setting or changing the password. A change ends the session here a moment after it is confirmed,
// so the new password authorizes again; that still happens when the section is left meanwhile.
import { useEffect, useRef, useState } from 'react';
import { jsonInit, jsonOrEmpty, type AuthedFetch } from '../authed-fetch';

export const signOutAfterChangeMs = 900;

export function usePasswordChange(authed: AuthedFetch, hasPassword: boolean, onUnauthorized: () => void) {
  const [current, setCurrent] = useState('');
  const [next, setNext] = useState('');
  const [again, setAgain] = useState('');
  const [saving, setSaving] = useState(false);
  const [message, setMessage] = useState<{ ok: boolean; text: string } | null>(null);
  const signOutTimer = useRef<ReturnType<typeof setTimeout>>(undefined);
  const signOut = useRef(onUnauthorized);
  signOut.current = onUnauthorized;
  useEffect(() => () => {
    if (signOutTimer.current !== undefined) {
      clearTimeout(signOutTimer.current);
      signOut.current();
    }
  }, []);

  const save = async () => {
    if (next !== again) {
      setMessage({ ok: false, text: 'As passwords novas não coincidem.' });
      return;
    }
    setSaving(true);
    setMessage(null);
    try {
      const body = hasPassword ? { currentPassword: current, newPassword: next } : { newPassword: next };
      const response = await authed('/api/account/password', jsonInit('POST', body));
      if (response.status === 401) {
        onUnauthorized();
        return;
      }
      if (!response.ok) {
        const { error } = await jsonOrEmpty<{ error: string }>(response);
        setMessage({ ok: false, text: error || 'Falhou.' });
        return;
      }
      setMessage({ ok: true, text: `${hasPassword ? 'Password alterada' : 'Password definida'}. A autorizar novamente…` });
      setCurrent('');
      setNext('');
      setAgain('');
      signOutTimer.current = setTimeout(() => {
        signOutTimer.current = undefined;
        signOut.current();
      }, signOutAfterChangeMs);
    } catch (error) {
      setMessage({ ok: false, text: error instanceof Error && error.message ? error.message : 'Falhou.' });
    } finally {
      setSaving(false);
    }
  };

  return { current, setCurrent, next, setNext, again, setAgain, saving, message, save };
}
