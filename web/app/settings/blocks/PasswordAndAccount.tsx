// Setting or changing the password, and deleting the account; both end the session here.
import type { AuthedFetch } from '../authed-fetch';
import { useAccountDeletion } from './use-account-deletion';
import { usePasswordChange } from './use-password-change';

export const passwordLimits = { min: 15, max: 128 };

interface AccountProps {
  authed: AuthedFetch;
  hasPassword: boolean;
  onUnauthorized(): void;
}

export function PasswordAndAccount(props: AccountProps) {
  return (
    <>
      <PasswordForm {...props} />
      <DeleteAccount {...props} />
    </>
  );
}

function PasswordField({
  label,
  value,
  onChange,
  autoComplete,
  limited = false,
}: {
  label: string;
  value: string;
  onChange(value: string): void;
  autoComplete: 'current-password' | 'new-password';
  // Held to the length a new password may have.
  limited?: boolean;
}) {
  return (
    <input
      type="password"
      className="vb-settings-input"
      aria-label={label}
      placeholder={label}
      autoComplete={autoComplete}
      value={value}
      onChange={(event) => onChange(event.target.value)}
      {...(limited ? { minLength: passwordLimits.min, maxLength: passwordLimits.max } : {})}
    />
  );
}

function PasswordForm({ authed, hasPassword, onUnauthorized }: AccountProps) {
  const password = usePasswordChange(authed, hasPassword, onUnauthorized);
  const { next, message, saving } = password;
  const lengthOk = next.length >= passwordLimits.min && next.length <= passwordLimits.max;
  return (
    <form
      className="vb-settings-section"
      data-definicao="account.password"
      onSubmit={(event) => {
        event.preventDefault();
        void password.save();
      }}
    >
      <span className="vb-settings-label">{hasPassword ? 'Mudar a palavra-passe' : 'Definir uma palavra-passe'}</span>
      <div className="vb-settings-pw">
        {hasPassword ? (
          <PasswordField
            label="Password atual"
            value={password.current}
            onChange={password.setCurrent}
            autoComplete="current-password"
          />
        ) : null}
        <PasswordField
          label="Password nova (mín. 15 caracteres)"
          value={next}
          onChange={password.setNext}
          autoComplete="new-password"
          limited
        />
        <PasswordField
          label="Repete a password nova"
          value={password.again}
          onChange={password.setAgain}
          autoComplete="new-password"
          limited
        />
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
  );
}

function DeleteAccount({ authed, hasPassword, onUnauthorized }: AccountProps) {
  const deletion = useAccountDeletion(authed, hasPassword, onUnauthorized);
  return (
    <div className="vb-settings-section vb-settings-danger" data-definicao="account.apagar-conta">
      <h3 className="vb-settings-danger-title">Apagar a conta</h3>
      <p className="vb-settings-muted">
        Apagar a conta remove para sempre todas as conversas, documentos e chaves de API dela, e não se pode desfazer.
      </p>
      {deletion.confirming ? (
        <>
          <div className="vb-settings-pw">
            {hasPassword ? (
              <PasswordField
                label="Password atual"
                value={deletion.password}
                onChange={deletion.setPassword}
                autoComplete="current-password"
              />
            ) : null}
            <input
              className="vb-settings-input"
              aria-label="Escreve APAGAR para confirmar"
              placeholder="Escreve APAGAR para confirmar"
              autoComplete="off"
              spellCheck={false}
              value={deletion.typed}
              onChange={(event) => deletion.setTyped(event.target.value)}
            />
          </div>
          <div className="vb-settings-danger-actions">
            <button type="button" className="vb-settings-back" onClick={deletion.cancel}>
              Cancelar
            </button>
            <button
              type="button"
              className="vb-settings-danger-btn"
              disabled={!deletion.ready}
              onClick={() => void deletion.remove()}
            >
              {deletion.deleting ? 'A apagar…' : 'Apagar definitivamente'}
            </button>
          </div>
          {deletion.error ? <p className="vb-settings-pw-err">{deletion.error}</p> : null}
        </>
      ) : (
        <div className="vb-settings-danger-actions">
          <button type="button" className="vb-settings-danger-btn" onClick={deletion.confirm}>
            Apagar a minha conta
          </button>
        </div>
      )}
    </div>
  );
}
