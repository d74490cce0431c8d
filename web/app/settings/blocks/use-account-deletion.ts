// Deleting the account: asked to confirm with a typed word (and the password, when there is one),
// and ending the session here once the service has deleted it.
import { useState } from 'react';
import { jsonInit, jsonOrEmpty, type AuthedFetch } from '../authed-fetch';
import { confirmationWord } from './DeleteAllConversations';

export function useAccountDeletion(authed: AuthedFetch, hasPassword: boolean, onUnauthorized: () => void) {
  const [confirming, setConfirming] = useState(false);
  const [typed, setTyped] = useState('');
  const [password, setPassword] = useState('');
  const [deleting, setDeleting] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const remove = async () => {
    if (typed !== confirmationWord) return;
    setDeleting(true);
    setError(null);
    try {
      const body = hasPassword ? { confirm: confirmationWord, currentPassword: password } : { confirm: confirmationWord };
      const response = await authed('/api/account', jsonInit('DELETE', body));
      if (response.ok || response.status === 401) {
        onUnauthorized();
        return;
      }
      const { error } = await jsonOrEmpty<{ error: string }>(response);
      setError(error || 'Não foi possível apagar a conta.');
    } catch {
      setError('Não foi possível contactar o servidor. Tenta novamente.');
    } finally {
      setDeleting(false);
    }
  };

  const cancel = () => {
    setConfirming(false);
    setTyped('');
    setPassword('');
  };

  const ready = !deleting && typed === confirmationWord && !(hasPassword && password === '');
  const confirm = () => setConfirming(true);
  return { confirming, confirm, cancel, typed, setTyped, password, setPassword, deleting, error, ready, remove };
}
