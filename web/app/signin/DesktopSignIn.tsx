import { LockKeyhole } from 'lucide-react';
import { Wordmark } from '../brand-marks';
import { serverConfig } from '../desktop/server-config';
import { SignInMethods } from './SignInMethods';
import { useAuthorization } from './use-authorization';
import { useSignInProviders } from './use-sign-in-providers';
import { WaitingPanel } from './WaitingPanel';

// The sign-in screen: opens the service's sign-in page in the system browser and finishes when
// the browser hands back the deep link (or the user pastes it). `notice` says why a stored
// session could not be used (the keychain out of reach), until a sign-in error replaces it.
export function DesktopSignIn({ onAuthed, notice = null }: { onAuthed(token: string): Promise<void>; notice?: string | null }) {
  const serverUrl = serverConfig.serverUrl;
  const auth = useAuthorization(serverUrl, onAuthed);
  const providers = useSignInProviders(serverUrl);
  const { waiting, error, errorReason } = auth;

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
          <WaitingPanel auth={auth} />
        ) : (
          <SignInMethods
            providerIds={providers.providerIds}
            providersFailed={providers.failed}
            onReloadProviders={providers.reload}
            starting={auth.starting}
            onStart={(method) => void auth.startAuthorization(method)}
          />
        )}
        {error || notice ? (
          <p className="vb-login-erro" role="alert">
            {error || notice}
          </p>
        ) : null}
        {errorReason ? <p className="vb-login-reason">{errorReason}</p> : null}
        <footer className="vb-login-rodape">
          <LockKeyhole size={13} aria-hidden="true" />
          {new URL(serverUrl).hostname}
        </footer>
      </div>
    </div>
  );
}
