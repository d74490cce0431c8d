import { setDisplayPreferences, useDisplayPreferences, type DisplayPreferences } from '../../account/display-preferences';
import { SelectMenu, type SelectOption } from '../../ui/SelectMenu';
import { PreferenceRow } from '../rows';

type SelectField = 'font' | 'textSize' | 'sendShortcut';

// The three selects, each editing one field of the display preferences.
const selectRows: { field: SelectField; definicao: string; title: string; description: string; options: SelectOption[] }[] = [
  {
    field: 'font',
    definicao: 'appearance.letra',
    title: 'Tipo de letra',
    description: 'Aplicado às mensagens neste dispositivo.',
    options: [
      { value: 'system', label: 'Sistema' },
      { value: 'serif', label: 'Serif' },
      { value: 'mono', label: 'Monoespaçada' },
    ],
  },
  {
    field: 'textSize',
    definicao: 'appearance.tamanho',
    title: 'Tamanho do texto',
    description: 'Uma leitura confortável, à tua medida.',
    options: [
      { value: 'small', label: 'Pequeno' },
      { value: 'normal', label: 'Normal' },
      { value: 'large', label: 'Grande' },
    ],
  },
  {
    field: 'sendShortcut',
    definicao: 'appearance.enviar',
    title: 'Enviar mensagens',
    description: 'Shift + Enter insere sempre uma nova linha.',
    options: [
      { value: 'enter', label: 'Enter' },
      { value: 'modifier', label: '⌘ / Ctrl + Enter' },
    ],
  },
];

// The display preferences of this computer; each change applies at once.
export function AppearanceRows() {
  const preferences = useDisplayPreferences();
  return (
    <>
      {selectRows.map(({ field, definicao, title, description, options }) => (
        <PreferenceRow key={field} definicao={definicao} title={title} description={description}>
          <SelectMenu
            label={title}
            value={preferences[field]}
            options={options}
            onChange={(value) => setDisplayPreferences({ [field]: value } as Partial<DisplayPreferences>)}
          />
        </PreferenceRow>
      ))}
      {/* The whole row labels the switch, so a click on its text toggles it. */}
      <label className="vb-preference-row" data-definicao="appearance.movimento">
        <span className="vb-preference-text">
          <strong>Reduzir movimento</strong>
          <small>Desativa as animações da interface.</small>
        </span>
        <input
          type="checkbox"
          role="switch"
          className="vb-switch"
          checked={preferences.reduceMotion}
          onChange={(event) => setDisplayPreferences({ reduceMotion: event.target.checked })}
        />
      </label>
      <p className="vb-preferences-note">Estas preferências ficam guardadas neste dispositivo.</p>
    </>
  );
}
