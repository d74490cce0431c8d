import { ThemeControl } from '../../frame/ThemeControl';
import { PreferenceRow, SectionHeading } from '../rows';
import { AppearanceRows } from './AppearanceRows';

export function AppearanceSection() {
  return (
    <>
      <SectionHeading>Faz deste espaço o teu espaço.</SectionHeading>
      <div className="vb-preference-rows">
        <PreferenceRow definicao="appearance.tema" title="Tema" description="«Sistema» segue o modo claro/escuro do computador.">
          <ThemeControl />
        </PreferenceRow>
        <AppearanceRows />
      </div>
    </>
  );
}
