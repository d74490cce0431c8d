import { useUnsavedTexts, type AccountData } from './use-account-data';

// Shown in every section while a text differs from what the account holds.
export function SaveBar({ data }: { data: AccountData }) {
  if (!useUnsavedTexts(data)) return null;
  return (
    <div className="vb-preferences-savebar" aria-busy={data.saving}>
      <span>Alterações por guardar</span>
      <button type="button" className="vb-settings-secondary" disabled={data.saving} onClick={data.discard}>
        Descartar
      </button>
      <button type="button" className="vb-settings-save" disabled={data.saving} onClick={() => void data.savePending()}>
        {data.saving ? 'A guardar…' : 'Guardar'}
      </button>
    </div>
  );
}
