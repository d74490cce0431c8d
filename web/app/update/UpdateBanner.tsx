import { Download, RefreshCw, X } from 'lucide-react';
import { useEffect, useState } from 'react';
import { downloadProgressText, onWindows, type UpdateManager } from './update-manager';
import { useUpdateState } from './use-update-state';

// The banner that offers a new version once, a few seconds after the start, and follows the
// install it started. Dismissed, it stays away until the next start of the application.
export function UpdateBanner({ gestor, atrasoMs = 5_000 }: { gestor: UpdateManager; atrasoMs?: number }) {
  const state = useUpdateState(gestor);
  const [dismissed, setDismissed] = useState(false);
  const [startedHere, setStartedHere] = useState(false);

  useEffect(() => {
    if (!gestor.ativo()) return;
    const timer = setTimeout(() => void gestor.verificar({ silenciosa: true }), atrasoMs);
    return () => clearTimeout(timer);
  }, [gestor, atrasoMs]);

  if (dismissed) return null;
  let body;
  switch (state.fase) {
    case 'disponivel':
      body = (
        <>
          <Download size={16} aria-hidden="true" />
          <div>
            <strong>Nova versão disponível</strong>
            <small>VeboChat {state.versao}</small>
          </div>
          <button
            type="button"
            className="vb-atualizacao-acao"
            onClick={() => {
              setStartedHere(true);
              void gestor.instalar();
            }}
          >
            Atualizar
          </button>
          <button type="button" className="vb-atualizacao-secundaria" onClick={() => setDismissed(true)}>
            Agora não
          </button>
        </>
      );
      break;
    case 'a-descarregar':
    case 'a-instalar':
      body = (
        <>
          <RefreshCw size={16} className="vb-atualizacao-roda" aria-hidden="true" />
          <div>
            <strong>{state.fase === 'a-descarregar' ? downloadProgressText(state) : 'A instalar…'}</strong>
            {onWindows() ? <small>A app fecha e volta a abrir sozinha.</small> : null}
          </div>
        </>
      );
      break;
    case 'pronta':
      body = (
        <>
          <RefreshCw size={16} aria-hidden="true" />
          <div>
            <strong>Versão {state.versao} instalada</strong>
            <small>Reinicia para a começares a usar.</small>
          </div>
          <button type="button" className="vb-atualizacao-acao" onClick={() => void gestor.reiniciar()}>
            Reiniciar agora
          </button>
          <button type="button" className="vb-atualizacao-secundaria" onClick={() => setDismissed(true)}>
            Mais tarde
          </button>
        </>
      );
      break;
    case 'erro':
      if (!startedHere) return null;
      body = (
        <>
          <div>
            <strong>{state.mensagem}</strong>
          </div>
          <button type="button" className="vb-atualizacao-fechar" aria-label="Fechar" onClick={() => setDismissed(true)}>
            <X size={14} aria-hidden="true" />
          </button>
        </>
      );
      break;
    default:
      return null;
  }
  return (
    <div className="vb-atualizacao" role="status" aria-live="polite">
      {body}
    </div>
  );
}
