import { useEffect, useState } from 'react';
import type { StartupNotice as StartupState } from '../chat-store';
import { WaitIndicator } from './WaitIndicator';

export function startupClock(seconds: number): string {
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

// While the self-hosted model starts: how long it has been starting, and a model that could
// answer at once.
export function StartupNotice({ estado, onResponderJa }: { estado: StartupState; onResponderJa?: (spec: string) => void }) {
  const [now, setNow] = useState(() => Date.now());
  const [chosen, setChosen] = useState(false);
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, []);
  const seconds = Math.max(0, Math.floor((now - estado.inicio) / 1000));
  const alternativa = estado.alternativa;
  return (
    <div className="vb-zelto-arranque">
      <div className="vb-zelto-arranque-linha">
        <WaitIndicator label={estado.texto} />
        <span className="vb-zelto-arranque-tempo" aria-hidden="true">
          Há {startupClock(seconds)}
        </span>
      </div>
      {alternativa && onResponderJa && (
        <div className="vb-zelto-arranque-troca">
          <span>Queres responder já com o {alternativa.label}?</span>
          <button
            type="button"
            className="vb-zelto-arranque-botao"
            disabled={chosen}
            onClick={() => {
              setChosen(true);
              onResponderJa(alternativa.spec);
            }}
          >
            Responder já com o {alternativa.label}
          </button>
        </div>
      )}
    </div>
  );
}
