import { ArrowUpRight, KeyRound } from 'lucide-react';
import type { SignInMethod } from './authorization';
import { signInProviders } from './provider-icons';

export interface SignInMethodsProps {
  providerIds: readonly string[];
  providersFailed: boolean;
  onReloadProviders(): void;
  starting: boolean;
  onStart(method?: SignInMethod): void;
}

// The ways to sign in: the providers the service offers, a passkey, e-mail, or a new account.
export function SignInMethods({ providerIds, providersFailed, onReloadProviders, starting, onStart }: SignInMethodsProps) {
  const offered = signInProviders.filter((provider) => providerIds.includes(provider.id));
  return (
    <div className="vb-login-metodos">
      {offered.map(({ id, label, icon: Icon }) => (
        <button key={id} type="button" className="vb-provider" disabled={starting} onClick={() => onStart(id)}>
          <Icon />
          Continuar com {label}
        </button>
      ))}
      <button type="button" className="vb-provider" disabled={starting} onClick={() => onStart('passkey')}>
        <KeyRound size={19} aria-hidden="true" />
        Entrar com passkey
      </button>
      {providersFailed ? (
        <button type="button" className="vb-login-texto" onClick={onReloadProviders}>
          Métodos indisponíveis. Tentar carregar novamente
        </button>
      ) : null}
      <div className="vb-login-divisor">ou</div>
      <button type="button" className="vb-login-primario" disabled={starting} onClick={() => onStart()}>
        Continuar com email
        <ArrowUpRight size={18} aria-hidden="true" />
      </button>
      <button type="button" className="vb-login-texto" disabled={starting} onClick={() => onStart('register')}>
        Ainda não tens conta? Criar conta
      </button>
    </div>
  );
}
