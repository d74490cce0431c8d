import { ArchivedConversations } from '../blocks/ArchivedConversations';
import { DeleteAllConversations } from '../blocks/DeleteAllConversations';
import { PreferenceRow, SecondaryButton, SectionHeading } from '../rows';
import type { SectionContext } from './section-context';

export function DataSection({ authed, onOpenWeb, openConversation }: SectionContext) {
  return (
    <>
      <SectionHeading>Leva-os contigo, arruma-os ou apaga-os.</SectionHeading>
      <div className="vb-preference-rows">
        <PreferenceRow
          definicao="data.exportar"
          title="Exportar os teus dados"
          description="Todas as conversas, grupos e memórias num ficheiro JSON. É tudo o que temos sobre ti."
        >
          <SecondaryButton onClick={() => onOpenWeb('/settings#data')}>Exportar</SecondaryButton>
        </PreferenceRow>
        <ArchivedConversations pedir={authed} abrir={openConversation} />
        <DeleteAllConversations pedir={authed} />
      </div>
    </>
  );
}
