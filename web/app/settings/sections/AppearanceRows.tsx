import { setDisplayPreferences, useDisplayPreferences, type DisplayPreferences } from '../../account/display-preferences';
import { SelectMenu } from '../../ui/SelectMenu';
import { PreferenceRow } from '../rows';

const fontOptions = [
  { value: 'system', label: 'Sistema' },
  { value: 'serif', label: 'Serif' },
  { value: 'mono', label: 'Monoespaçada' },
] as const;

const sizeOptions = [
  { value: 'small', label: 'Pequeno' },
  { value: 'normal', label: 'Normal' },
  { value: 'large', label: 'Grande' },
] as const;

const sendOptions = [
  { value: 'enter', label: 'Enter' },
  { value: 'modifier', label: '⌘ / Ctrl + Enter' },
] as const;

// The display preferences of this computer; each change applies at once.
export function AppearanceRows() {
  const preferences = useDisplayPreferences();
  return (
    <>
      <PreferenceRow definicao="appearance.letra" title="Tipo de letra" description="Aplicado às mensagens neste dispositivo.">
        <SelectMenu
          label="Tipo de letra"
          value={preferences.font}
          options={fontOptions}
          onChange={(font: DisplayPreferences['font']) => setDisplayPreferences({ font })}
        />
      </PreferenceRow>
      <PreferenceRow definicao="appearance.tamanho" title="Tamanho do texto" description="Uma leitura confortável, à tua medida.">
        <SelectMenu
          label="Tamanho do texto"
          value={preferences.textSize}
          options={sizeOptions}
          onChange={(textSize: DisplayPreferences['textSize']) => setDisplayPreferences({ textSize })}
        />
      </PreferenceRow>
      <PreferenceRow definicao="appearance.enviar" title="Enviar mensagens" description="Shift + Enter insere sempre uma nova linha.">
        <SelectMenu
          label="Enviar mensagens"
          value={preferences.sendShortcut}
          options={sendOptions}
          onChange={(sendShortcut: DisplayPreferences['sendShortcut']) => setDisplayPreferences({ sendShortcut })}
        />
      </PreferenceRow>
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
