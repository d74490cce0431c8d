import { useEffect, useState } from 'react';
import { SelectMenu } from '../../ui/SelectMenu';
import { autoModelId, imageModelId } from '../../model-ids';
import { MemoriesBlock } from '../blocks/MemoriesBlock';
import { Block, PreferenceRow, SectionHeading, Switch } from '../rows';
import type { AccountSettingsRecord } from '../account-records';
import { useDraftText, type DraftTexts } from '../draft-texts';
import { DraftCount } from './GeneralSection';
import type { SectionContext } from './section-context';

const styleOptions = [
  { value: 'concise', label: 'Conciso' },
  { value: 'normal', label: 'Normal' },
  { value: 'detailed', label: 'Detalhado' },
] as const;

function useDefaultModel({ hosted, user }: SectionContext): [string, (value: string) => void] {
  const read = () => {
    try {
      return hosted.readDefaultModel(user.email) ?? '';
    } catch {
      return '';
    }
  };
  const [value, setValue] = useState(read);
  // The stored value follows the account.
  useEffect(() => setValue(read()), [user.email]);
  const choose = (next: string) => {
    try {
      hosted.writeDefaultModel(user.email, next === '' ? undefined : next);
    } catch {
      // A full or refused storage leaves the choice for this session only.
    }
    setValue(next);
  };
  return [value, choose];
}

function InstructionsField({ drafts }: { drafts: DraftTexts }) {
  return (
    <>
      <textarea
        className="vb-preferences-field"
        aria-label="Instruções personalizadas"
        rows={4}
        maxLength={4000}
        placeholder="Por exemplo: responde em português e dá exemplos práticos."
        value={useDraftText(drafts, 'instructions')}
        onChange={(event) => drafts.set('instructions', event.target.value)}
      />
      <DraftCount drafts={drafts} name="instructions" limit="4 000" />
    </>
  );
}

export function PersonalizationSection(context: SectionContext) {
  const { data, authed } = context;
  const [defaultModel, chooseDefaultModel] = useDefaultModel(context);
  const record = data.record;
  const locked = !record || data.saving;
  const modelOptions = [
    { value: '', label: 'O último que usei' },
    { value: autoModelId, label: 'Automático' },
    ...data.models.filter((model) => model.spec !== imageModelId).map((model) => ({ value: model.spec, label: model.label })),
  ];
  return (
    <>
      <SectionHeading>Como a Vebo te responde. Acompanha a tua conta em todos os dispositivos.</SectionHeading>
      <div className="vb-preference-rows">
        {record ? (
          <Block definicao="personalization.instrucoes" title="Instruções personalizadas" description="A Vebo segue-as em todas as conversas.">
            <InstructionsField drafts={data.drafts} />
          </Block>
        ) : null}
        <PreferenceRow
          definicao="personalization.estilo"
          title="Estilo de resposta"
          description="Aplica-se a todas as conversas. Podes sempre pedir o contrário a meio."
        >
          <SelectMenu
            label="Estilo de resposta"
            value={record?.responseStyle ?? 'normal'}
            options={styleOptions}
            disabled={locked}
            onChange={(responseStyle: NonNullable<AccountSettingsRecord['responseStyle']>) => void data.save({ responseStyle })}
          />
        </PreferenceRow>
        <PreferenceRow
          definicao="personalization.modelo"
          title="Modelo por omissão"
          description="O modelo com que começam as conversas novas neste dispositivo."
        >
          <SelectMenu label="Modelo por omissão" value={defaultModel} options={modelOptions} onChange={chooseDefaultModel} />
        </PreferenceRow>
        <PreferenceRow
          definicao="personalization.memoria"
          title="Memória"
          description="A Vebo aprende factos sobre ti — nome, projetos, preferências — e usa-os para responder melhor. Vês e apagas cada um em baixo."
        >
          <Switch
            label="Memória"
            checked={record?.memoryEnabled === true}
            disabled={locked}
            onChange={(memoryEnabled) => void data.save({ memoryEnabled })}
          />
        </PreferenceRow>
        <MemoriesBlock pedir={authed} />
      </div>
    </>
  );
}
