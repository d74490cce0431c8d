// What the assistant remembers about the user: add one, forget one or all. Forgetting shows at
// once and comes back with a notice when the service refuses.
import { LoaderCircle, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { requestFailureText } from '../../server-error';
import { toast } from '../../ui/toast';
import { jsonInit, jsonOrEmpty, type AuthedFetch } from '../authed-fetch';
import { LoadFailedNote } from './LoadFailedNote';
import { useServiceList } from './use-service-list';

export interface Memory {
  id: string;
  text: string;
}

export const minimumMemoryLength = 6;

export function MemoriesBlock({ pedir }: { pedir: AuthedFetch }) {
  const { items: memories, setItems: setMemories, failed, read, mounted: live } = useServiceList<Memory>(pedir, '/api/memories', 'memories', {
    emptyOnFailure: true,
  });
  const [confirming, setConfirming] = useState(false);
  const [text, setText] = useState('');
  const [saving, setSaving] = useState(false);

  const trimmed = text.trim();
  const add = async () => {
    if (saving || trimmed.length < minimumMemoryLength) return;
    setSaving(true);
    try {
      const response = await pedir('/api/memories', jsonInit('POST', { text: trimmed }));
      const body = await jsonOrEmpty<{ memories: Memory[]; error: string }>(response);
      if (!response.ok || !body.memories) {
        toast.error(body.error || 'Não foi possível guardar.');
      } else if (live.current) {
        setMemories(body.memories);
        setText('');
      }
    } catch (error) {
      toast.error(requestFailureText(error, 'Sem ligação. Tenta outra vez.', 'Não foi possível guardar.'));
    } finally {
      if (live.current) setSaving(false);
    }
  };

  const forget = async (memory: Memory | null) => {
    const kept = memories ?? [];
    setMemories(memory ? kept.filter((m) => m.id !== memory.id) : []);
    const path = memory ? `/api/memories/${encodeURIComponent(memory.id)}` : '/api/memories';
    let ok = false;
    try {
      ok = (await pedir(path, { method: 'DELETE' })).ok;
    } catch {
      ok = false;
    }
    if (ok) return;
    if (live.current) setMemories(kept);
    toast.error(memory ? 'Não foi possível esquecer essa memória.' : 'Não foi possível esquecer tudo.');
  };

  let body;
  if (failed) {
    body = <LoadFailedNote onRetry={() => void read()} />;
  } else if (memories === null) {
    body = <LoaderCircle size={16} className="vb-spin" aria-label="A carregar" />;
  } else if (memories.length === 0) {
    body = <p className="vb-def-nota">Ainda não aprendi nada — vai acontecendo naturalmente enquanto conversas.</p>;
  } else {
    body = (
      <>
        <ul className="vb-def-lista">
          {memories.map((memory) => (
            <li key={memory.id}>
              <span className="vb-def-lista-texto">{memory.text}</span>
              <button
                type="button"
                className="vb-def-icone"
                title="Esquecer"
                aria-label={`Esquecer: ${memory.text}`}
                onClick={() => void forget(memory)}
              >
                <Trash2 size={15} aria-hidden="true" />
              </button>
            </li>
          ))}
        </ul>
        <p className="vb-def-nota">
          {confirming ? (
            <>
              {`Esquecer as ${memories.length} memórias? `}
              <button
                type="button"
                className="vb-def-link vb-def-link-perigo"
                onClick={() => {
                  setConfirming(false);
                  void forget(null);
                }}
              >
                Esquecer tudo
              </button>
              {' · '}
              <button type="button" className="vb-def-link" onClick={() => setConfirming(false)}>
                Cancelar
              </button>
            </>
          ) : (
            <button type="button" className="vb-def-link vb-def-link-perigo" onClick={() => setConfirming(true)}>
              Esquecer tudo
            </button>
          )}
        </p>
      </>
    );
  }

  return (
    <div className="vb-def-bloco" data-definicao="personalization.memorias">
      <div className="vb-preference-text">
        <strong className="vb-def-bloco-titulo">O que sei sobre ti</strong>
        <small>O que a Vebo aprendeu nas conversas e o que lhe disseres aqui. Esquece o que já não for verdade.</small>
      </div>
      {memories !== null && !failed ? (
        <form
          className="vb-def-acrescentar"
          onSubmit={(event) => {
            event.preventDefault();
            void add();
          }}
        >
          <label htmlFor="vb-memoria-nova" className="vb-sr-only">
            Uma coisa para a Vebo se lembrar
          </label>
          <input
            id="vb-memoria-nova"
            maxLength={300}
            autoComplete="off"
            placeholder="Ex.: Prefiro respostas curtas e diretas."
            value={text}
            onChange={(event) => setText(event.target.value)}
          />
          <button type="submit" className="vb-def-botao" disabled={saving || trimmed.length < minimumMemoryLength}>
            {saving ? 'A guardar…' : 'Lembrar'}
          </button>
        </form>
      ) : null}
      {body}
    </div>
  );
}
