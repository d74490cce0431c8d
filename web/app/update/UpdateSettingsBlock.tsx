import { downloadProgressText, onWindows, type UpdateManager, type UpdateState } from './update-manager';
import { useUpdateState } from './use-update-state';

// The status line of the settings block; silent checks never show.
export function updateStatusText(state: UpdateState, windows: boolean = onWindows()): string | null {
  switch (state.fase) {
    case 'a-verificar':
      return state.silenciosa ? null : 'A procurar atualizações…';
    case 'em-dia':
      return `Tens a versão mais recente (${state.versaoAtual}).`;
    case 'disponivel':
      return `Há uma versão nova: ${state.versao}.`;
    case 'a-descarregar':
      return downloadProgressText(state);
    case 'a-instalar':
      return windows ? 'A instalar… A app fecha e volta a abrir sozinha.' : 'A instalar…';
    case 'pronta':
      return `A versão ${state.versao} está instalada. Reinicia o VeboChat para a usar.`;
    case 'erro':
      return state.mensagem;
    default:
      return null;
  }
}

function busy(state: UpdateState): boolean {
  return (state.fase === 'a-verificar' && !state.silenciosa) || state.fase === 'a-descarregar' || state.fase === 'a-instalar';
}

export function UpdateSettingsBlock({ gestor, onAbrirDescargas }: { gestor: UpdateManager; onAbrirDescargas(): void }) {
  const state = useUpdateState(gestor);

  let action;
  if (state.fase === 'pronta') {
    action = { label: 'Reiniciar agora', run: () => void gestor.reiniciar() };
  } else if (state.fase === 'disponivel') {
    action = { label: `Instalar a versão ${state.versao}`, run: () => void gestor.instalar() };
  } else if (busy(state)) {
    action = { label: 'A atualizar…', disabled: true };
  } else {
    action = {
      label: 'Consultar atualizações',
      run: () => (gestor.ativo() ? void gestor.consultarEInstalar() : onAbrirDescargas()),
    };
  }

  return (
    <div className="vb-atualizacoes">
      <p className="vb-preferences-note" role={state.fase === 'erro' ? 'alert' : 'status'} aria-live="polite">
        {updateStatusText(state)}
      </p>
      {state.fase === 'a-descarregar' && state.total ? (
        <progress max={state.total} value={state.recebido} aria-label="Progresso da atualização" />
      ) : null}
      <button type="button" className="vb-settings-secondary" disabled={action.disabled} onClick={action.run}>
        {action.label}
      </button>
    </div>
  );
}
