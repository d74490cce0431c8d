// A reply's "Ouvir" button: starts and stops reading it aloud, says when the voice is being
// prepared, and shows a failure for a few seconds.
import { Square, Volume2 } from 'lucide-react';
import { useEffect } from 'react';
import { useOptionalTransport } from '../../app/providers';
import { useReadAloud } from './use-read-aloud';

export interface ReadAloudButtonProps {
  id: string;
  texto: string;
}

const ERROR_SHOWN_MS = 6_000;

export function ReadAloudButton({ id, texto }: ReadAloudButtonProps) {
  const voice = useOptionalTransport()?.voice;
  const { fase, erro, alternar, esquecerErro } = useReadAloud(id);

  useEffect(() => {
    if (!erro) return;
    const timer = setTimeout(esquecerErro, ERROR_SHOWN_MS);
    return () => clearTimeout(timer);
  }, [erro, esquecerErro]);

  if (!voice) return null;
  const ativo = fase !== 'parado';
  const aPreparar = fase === 'a-carregar' || fase === 'a-preparar';
  const label = ativo ? 'Parar de ouvir' : 'Ouvir';
  return (
    <>
      <button
        type="button"
        className={`vb-action-btn vb-ouvir${ativo ? ' is-ativo' : ''}${aPreparar ? ' is-a-preparar' : ''}`}
        aria-label={label}
        title={label}
        onClick={() => alternar(texto, voice)}
      >
        {ativo ? <Square size={13} fill="currentColor" aria-hidden /> : <Volume2 size={15} aria-hidden />}
      </button>
      {ativo && (
        <span className="vb-ouvir-estado" role="status" aria-live="polite">
          {fase === 'a-preparar' ? 'A preparar a voz…' : ''}
        </span>
      )}
      {erro && (
        <span className="vb-ouvir-erro" role="alert">
          {erro}
        </span>
      )}
    </>
  );
}
