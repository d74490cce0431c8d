import { ArrowDownToLine, RefreshCw, RotateCw } from 'lucide-react';
import { useEffect } from 'react';
import { downloadPercent, type UpdateManager } from './update-manager';
import { useUpdateState } from './use-update-state';

const focusCheckAfterMs = 600_000;

// Silent checks while the window is in use: on a fixed interval, and on focus or visibility
// once enough time has passed since the last one.
function usePeriodicChecks(gestor: UpdateManager, intervaloMs: number): void {
  useEffect(() => {
    if (!gestor.ativo()) return;
    let lastCheck = Date.now();
    const check = () => {
      lastCheck = Date.now();
      void gestor.verificar({ silenciosa: true });
    };
    const checkIfDue = () => {
      if (document.visibilityState === 'visible' && Date.now() - lastCheck > focusCheckAfterMs) check();
    };
    const timer = setInterval(check, intervaloMs);
    window.addEventListener('focus', checkIfDue);
    document.addEventListener('visibilitychange', checkIfDue);
    return () => {
      clearInterval(timer);
      window.removeEventListener('focus', checkIfDue);
      document.removeEventListener('visibilitychange', checkIfDue);
    };
  }, [gestor, intervaloMs]);
}

// The update control in the window chrome; it never shows errors.
export function UpdateButton({ gestor, intervaloMs = 1_800_000 }: { gestor: UpdateManager; intervaloMs?: number }) {
  const state = useUpdateState(gestor);
  usePeriodicChecks(gestor, intervaloMs);

  switch (state.fase) {
    case 'disponivel':
      return (
        <button
          type="button"
          className="vb-botao-atualizar"
          title={`VeboChat ${state.versao} está disponível`}
          onClick={() => void gestor.instalar()}
        >
          <ArrowDownToLine size={14} aria-hidden="true" />
          Atualizar
        </button>
      );
    case 'a-descarregar':
    case 'a-instalar': {
      const percent = state.fase === 'a-descarregar' ? downloadPercent(state) : null;
      let text = 'A instalar…';
      if (state.fase === 'a-descarregar') text = percent === null ? 'A descarregar…' : `${percent} %`;
      return (
        <div className="vb-botao-atualizar is-ocupado" role="status" aria-live="polite">
          <RefreshCw size={14} className="vb-atualizacao-roda" aria-hidden="true" />
          {text}
        </div>
      );
    }
    case 'pronta':
      return (
        <button
          type="button"
          className="vb-botao-atualizar"
          title={`A versão ${state.versao} está instalada`}
          onClick={() => void gestor.reiniciar()}
        >
          <RotateCw size={14} aria-hidden="true" />
          Reiniciar para atualizar
        </button>
      );
    default:
      return null;
  }
}
