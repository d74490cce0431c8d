import { openUrl } from '../../desktop/open-url';
import { appVersion } from '../../version';
import { LinkRow, PreferenceRow, SectionHeading } from '../rows';
import type { SectionContext } from './section-context';

export const suggestionMailto = `mailto:${__VEBO_SUPPORT_EMAIL__}?subject=Sugest%C3%A3o%20VeboChat`;

// "Mac", "Windows" or "Desktop", from the web view's platform string.
export function platformWord(platform: string = navigator.platform): string {
  if (platform.includes('Mac')) return 'Mac';
  if (platform.includes('Win')) return 'Windows';
  return 'Desktop';
}

export function AboutSection({ onOpenWeb }: SectionContext) {
  const open = (target: string) => {
    if (target.startsWith('mailto:')) void openUrl(target).catch(() => {});
    else onOpenWeb(target);
  };
  return (
    <>
      <SectionHeading>Estamos aqui se precisares.</SectionHeading>
      <div className="vb-preference-rows">
        <LinkRow
          definicao="about.ajuda"
          title="Centro de ajuda"
          description="Guias, perguntas frequentes e o estado do serviço."
          onPress={() => open('/help')}
        />
        <LinkRow
          definicao="about.sugestao"
          title="Enviar uma sugestão"
          description="Uma ideia, um problema, uma frase que podia ser melhor — lemos tudo."
          onPress={() => open(suggestionMailto)}
        />
        <PreferenceRow
          definicao="about.legal"
          title="Termos e privacidade"
          description="O que acordamos contigo e o que fazemos com os teus dados."
        >
          <span className="vb-def-links">
            <button type="button" className="vb-def-link" onClick={() => open('/termos')}>
              Termos
            </button>
            <button type="button" className="vb-def-link" onClick={() => open('/privacidade')}>
              Privacidade
            </button>
          </span>
        </PreferenceRow>
        <PreferenceRow definicao="about.versao" title="Versão" description="Diz-nos isto quando pedires ajuda.">
          <code className="vb-def-versao">
            {platformWord()} {appVersion}
          </code>
        </PreferenceRow>
      </div>
    </>
  );
}
