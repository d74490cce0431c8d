// Deletes every conversation of the account once the user types the confirmation word.
import { LoaderCircle } from 'lucide-react';
import { useState } from 'react';
import { toast } from '../../ui/toast';
import { jsonInit, type AuthedFetch } from '../authed-fetch';

export const confirmationWord = 'APAGAR';

export function deletedText(count: number): string {
  return count === 1 ? '1 conversa apagada.' : `${count} conversas apagadas.`;
}

export function DeleteAllConversations({ pedir }: { pedir: AuthedFetch }) {
  const [confirming, setConfirming] = useState(false);
  const [typed, setTyped] = useState('');
  const [deleting, setDeleting] = useState(false);

  const run = async () => {
    setDeleting(true);
    try {
      const response = await pedir('/api/conversations', jsonInit('DELETE', { confirm: confirmationWord }));
      if (!response.ok) throw new Error();
      const { deleted } = (await response.json()) as { deleted: number };
      toast.info(deletedText(deleted));
      setConfirming(false);
      setTyped('');
    } catch {
      toast.error('Não foi possível apagar. Tenta outra vez.');
    } finally {
      setDeleting(false);
    }
  };

  return (
    <div className="vb-preference-row vb-def-perigo" data-definicao="data.apagar-conversas">
      <div className="vb-preference-text">
        <strong>Apagar todas as conversas</strong>
        <small>Apaga todas as conversas e os ficheiros delas, em todos os dispositivos. Não se desfaz.</small>
        {confirming ? (
          <div className="vb-def-confirmar">
            <input
              autoFocus
              placeholder="Escreve APAGAR"
              aria-label="Escreve APAGAR para confirmar"
              value={typed}
              onChange={(event) => setTyped(event.target.value)}
            />
            <button
              type="button"
              className="vb-def-botao vb-def-botao-perigo"
              disabled={typed.trim() !== confirmationWord || deleting}
              onClick={() => void run()}
            >
              {deleting ? <LoaderCircle size={14} className="vb-spin" aria-hidden="true" /> : null}
              Apagar tudo
            </button>
            <button type="button" className="vb-def-link" onClick={() => setConfirming(false)}>
              Cancelar
            </button>
          </div>
        ) : null}
      </div>
      {confirming ? null : (
        <button type="button" className="vb-def-botao vb-def-botao-perigo" onClick={() => setConfirming(true)}>
          Apagar…
        </button>
      )}
    </div>
  );
}
