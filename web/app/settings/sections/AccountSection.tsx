import { providerLabel } from '../../ui/text';
import { PasswordAndAccount } from '../blocks/PasswordAndAccount';
import { Block, SectionHeading, ValueRow } from '../rows';
import type { SectionContext } from './section-context';

export function AccountSection({ data, user, emailVerified, hasPassword, authed, onUnauthorized, onOpenWeb }: SectionContext) {
  const providers = data.providers;
  return (
    <>
      <SectionHeading>O teu email e as formas de entrar.</SectionHeading>
      <div className="vb-preference-rows">
        <ValueRow definicao="account.email" title="Email" description={user.email} value={emailVerified ? 'Verificado' : 'Por verificar'} />
        <Block definicao="account.contas-ligadas" title="Contas ligadas" description="Entra com qualquer uma — é sempre a mesma conta.">
          {providers === null ? (
            <p className="vb-def-nota">Não foi possível consultar as contas ligadas.</p>
          ) : providers.length === 0 ? (
            <p className="vb-def-nota">Nenhuma forma de entrar além do email.</p>
          ) : (
            providers.map((entry) => (
              <ValueRow key={entry.provider} title={providerLabel(entry.provider)} value={entry.connected ? 'Ligada' : 'Não ligada'} />
            ))
          )}
          <button type="button" className="vb-def-link" onClick={() => onOpenWeb('/settings#account')}>
            Ligar ou desligar no site
          </button>
        </Block>
        <PasswordAndAccount authed={authed} hasPassword={hasPassword} onUnauthorized={onUnauthorized} />
      </div>
    </>
  );
}
