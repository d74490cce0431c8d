// Setting or changing the password, and deleting the account; both end the session here.
import { useEffect, useRef, useState } from 'react';
import { jsonInit, jsonOrEmpty, type AuthedFetch } from '../authed-fetch';
import { confirmationWord } from './DeleteAllConversations';

export const passwordLimits = { min: 15, max: 128 };
export const signOutAfterChangeMs = 900;

export function PasswordAndAccount({
  authed,
  hasPassword,
  onUnauthorized,
}: {
  authed: AuthedFetch;
  hasPassword: boolean;
  onUnauthorized(): void;
}) {
  const [current, setCurrent] = useState('');
  const [next, setNext] = useState('');
  const [again, setAgain] = useState('');
  const [saving, setSaving] = useState(false);
  const [message, setMessage] = useState<{ ok: boolean; text: string } | null>(null);
  const [confirming, setConfirming] = useState(false);
  const [typed, setTyped] = useState('');
  const [deletePassword, setDeletePassword] = useState('');
  const [deleting, setDeleting] = useState(false);
  const [deleteError, setDeleteError] = useState<string | null>(null);
  const signOutTimer = useRef<ReturnType<typeof setTimeout>>(undefined);
  const signOut = useRef(onUnauthorized);
  signOut.current = onUnauthorized;
  // The sign-out after a change still happens when the section is left meanwhile.
  useEffect(() => () => {
    if (signOutTimer.current !== undefined) {
      clearTimeout(signOutTimer.current);
      signOut.current();
    }
  }, []);

  const savePassword = async () => {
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

  const deleteAccount = async () => {
    if (typed !== confirmationWord) return;
    setDeleting(true);
    setDeleteError(null);
    try {
      const body = hasPassword ? { confirm: confirmationWord, currentPassword: deletePassword } : { confirm: confirmationWord };
      const response = await authed('/api/account', jsonInit('DELETE', body));
      if (response.ok || response.status === 401) {
        onUnauthorized();
        return;
      }
      const { error } = await jsonOrEmpty<{ error: string }>(response);
      setDeleteError(error || 'Não foi possível apagar a conta.');
    } catch {
      setDeleteError('Não foi possível contactar o servidor. Tenta novamente.');
    } finally {
      setDeleting(false);
    }
  };

  const lengthOk = next.length >= passwordLimits.min && next.length <= passwordLimits.max;
  const passwordField = (label: string, value: string, set: (v: string) => void, autoComplete: string, limited: boolean) => (
    <input
      type="password"
      className="vb-settings-input"
      aria-label={label}
      placeholder={label}
      autoComplete={autoComplete}
      value={value}
      onChange={(event) => set(event.target.value)}
      {...(limited ? { minLength: passwordLimits.min, maxLength: passwordLimits.max } : {})}
    />
  );

  return (
    <>
      <form
        className="vb-settings-section"
        data-definicao="account.password"
        onSubmit={(event) => {
          event.preventDefault();
          void savePassword();
        }}
      >
        <span className="vb-settings-label">{hasPassword ? 'Mudar a palavra-passe' : 'Definir uma palavra-passe'}</span>
        <div className="vb-settings-pw">
          {hasPassword ? passwordField('Password atual', current, setCurrent, 'current-password', false) : null}
          {passwordField('Password nova (mín. 15 caracteres)', next, setNext, 'new-password', true)}
          {passwordField('Repete a password nova', again, setAgain, 'new-password', true)}
        </div>
        {message ? (
          <p className={message.ok ? 'vb-settings-pw-ok' : 'vb-settings-pw-err'} role={message.ok ? 'status' : 'alert'}>
            {message.text}
          </p>
        ) : null}
        <button type="submit" className="vb-settings-save" disabled={saving || !lengthOk}>
          {saving ? 'A guardar…' : hasPassword ? 'Guardar password' : 'Definir password'}
        </button>
      </form>
      <div className="vb-settings-section vb-settings-danger" data-definicao="account.apagar-conta">
        <h3 className="vb-settings-danger-title">Apagar a conta</h3>
        <p className="vb-settings-muted">
          Apagar a conta remove para sempre todas as conversas, documentos e chaves de API dela, e não se pode desfazer.
        </p>
        {confirming ? (
          <>
            <div className="vb-settings-pw">
              {hasPassword ? passwordField('Password atual', deletePassword, setDeletePassword, 'current-password', false) : null}
              <input
                className="vb-settings-input"
                aria-label="Escreve APAGAR para confirmar"
                placeholder="Escreve APAGAR para confirmar"
                autoComplete="off"
                spellCheck={false}
                value={typed}
                onChange={(event) => setTyped(event.target.value)}
              />
            </div>
            <div className="vb-settings-danger-actions">
              <button
                type="button"
                className="vb-settings-back"
                onClick={() => {
                  setConfirming(false);
                  setTyped('');
                  setDeletePassword('');
                }}
              >
                Cancelar
              </button>
              <button
                type="button"
                className="vb-settings-danger-btn"
                disabled={deleting || typed !== confirmationWord || (hasPassword && deletePassword === '')}
                onClick={() => void deleteAccount()}
              >
                {deleting ? 'A apagar…' : 'Apagar definitivamente'}
              </button>
            </div>
            {deleteError ? <p className="vb-settings-pw-err">{deleteError}</p> : null}
          </>
        ) : (
          <div className="vb-settings-danger-actions">
            <button type="button" className="vb-settings-danger-btn" onClick={() => setConfirming(true)}>
              Apagar a minha conta
            </button>
          </div>
        )}
      </div>
    </>
  );
}
