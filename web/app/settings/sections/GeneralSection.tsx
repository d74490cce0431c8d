import { useMemo } from 'react';
import { pinHeightWhileFocused } from '../../ui/fit-height';
import { useTextOnFrame } from '../../ui/use-text-on-frame';
import { useDraftText, type DraftName, type DraftTexts } from '../draft-texts';
import { Block, PreferenceRow, SecondaryButton, SectionHeading } from '../rows';
import type { SectionContext } from './section-context';

// The name or e-mail cut at blanks, "@" and "."; the first character of the first two pieces.
export function avatarInitials(name: string | null, email: string): string {
  return (name || email)
    .split(/[\s@.]+/u)
    .filter((piece) => piece !== '')
    .slice(0, 2)
    .map((piece) => piece[0].toUpperCase())
    .join('');
}

// One formatter for every count: `toLocaleString` builds a new one at each call.
const countFormat = new Intl.NumberFormat('pt-PT');

export function lengthCounter(text: string, limit: string): string {
  return `${countFormat.format(text.length)} / ${limit}`;
}

// The count is drawn out of the flow, over a holder of one line's height: a count in the flow
// lays its field out again, with the field's whole text, each time it changes.
export function DraftCount({ drafts, name, limit }: { drafts: DraftTexts; name: DraftName; limit: string }) {
  return (
    <span className="vb-field-count">
      <span>{lengthCounter(useDraftText(drafts, name), limit)}</span>
    </span>
  );
}

// The box keeps its text while typed in and hands it on once a frame; its counter and the save
// bar read the text, the box itself does not, so a frame of keys redraws only those two.
function AboutField({ drafts }: { drafts: DraftTexts }) {
  const source = useMemo(
    () => ({ read: () => drafts.get('about'), write: (text: string) => drafts.set('about', text), subscribe: drafts.subscribe }),
    [drafts],
  );
  const aboutBox = useTextOnFrame(source);
  return (
    <>
      <textarea
        className="vb-preferences-field"
        aria-label="Sobre ti"
        rows={3}
        maxLength={2000}
        {...pinHeightWhileFocused}
        placeholder="Profissão, interesses e contexto que te seja útil…"
        {...aboutBox}
      />
      <DraftCount drafts={drafts} name="about" limit="2 000" />
    </>
  );
}

export function GeneralSection({ data, user, onOpenWeb }: SectionContext) {
  return (
    <>
      <SectionHeading>Quem és, para a Vebo te ajudar melhor.</SectionHeading>
      <div className="vb-preference-rows">
        <PreferenceRow definicao="general.cabecalho" title={user.name || 'Sem nome definido'} description={user.email}>
          <span className="vb-profile-avatar" aria-hidden="true">
            {avatarInitials(user.name, user.email)}
          </span>
        </PreferenceRow>
        {data.record ? (
          <Block
            definicao="general.sobre-ti"
            title="Sobre ti"
            description="O que fazes e o que gostarias que a Vebo soubesse para te ajudar melhor."
          >
            <AboutField drafts={data.drafts} />
          </Block>
        ) : null}
        <PreferenceRow
          definicao="general.atividade"
          title="Atividade"
          description="O teu ritmo, os modelos que mais usas e o que já fizeste."
        >
          <SecondaryButton onClick={() => onOpenWeb('/profile')}>Ver atividade</SecondaryButton>
        </PreferenceRow>
      </div>
    </>
  );
}
