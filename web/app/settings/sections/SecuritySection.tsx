import { ShieldCheck } from 'lucide-react';
import { useEffect, useState } from 'react';
import { LinkValueRow, SectionHeading } from '../rows';
import { countText, readSecuritySummary, twoStepText, type SecuritySummary } from '../security-summary';
import type { SectionContext } from './section-context';

// Read again at each visit of the section, since the counts change on the web site.
export function SecuritySection({ authed, onOpenWeb }: SectionContext) {
  const [summary, setSummary] = useState<SecuritySummary | null>(null);
  useEffect(() => {
    let live = true;
    void readSecuritySummary(authed).then((read) => live && setSummary(read));
    return () => {
      live = false;
    };
  }, [authed]);
  const open = () => onOpenWeb('/settings#seguranca');
  const rows: [string, string, string][] = [
    ['seguranca.dois-passos', 'Verificação em dois passos', twoStepText(summary)],
    ['seguranca.dispositivos', 'Dispositivos lembrados', countText(summary, summary?.devices, { one: 'dispositivo', many: 'dispositivos', zero: 'Nenhum' })],
    ['seguranca.sessoes', 'Sessões e aparelhos', countText(summary, summary?.sessions, { one: 'sessão', many: 'sessões', zero: 'Nenhum' })],
    ['seguranca.chaves-api', 'Chaves de API', countText(summary, summary?.apiKeys, { one: 'chave', many: 'chaves', zero: 'Nenhuma' })],
    ['seguranca.apps', 'Aplicações com acesso', countText(summary, summary?.apps, { one: 'aplicação', many: 'aplicações', zero: 'Nenhuma' })],
  ];
  return (
    <>
      <SectionHeading>O segundo passo e tudo o que tem acesso à tua conta. Gere-se no site.</SectionHeading>
      <div className="vb-preference-rows">
        {rows.map(([definicao, title, value]) => (
          <LinkValueRow key={definicao} definicao={definicao} title={title} value={value} onPress={open} />
        ))}
      </div>
      <div className="vb-preferences-callout">
        <ShieldCheck size={20} aria-hidden="true" />
        <p>Mudar o segundo passo ou terminar sessões pede que confirmes quem és — por isso abre no site, já com a tua sessão.</p>
      </div>
    </>
  );
}
