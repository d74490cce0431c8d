// The saved browser sessions: the sites on which the cloud agent stays signed in between tasks.
// Each can be left out of new tasks (shown at once, restored from the service if that fails) or
// deleted after a confirmation.
import { LoaderCircle, Trash2 } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import type { SavedBrowserSession, SavedSessionsGroup } from '../client/work-group';
import { dayAndMonth } from '../dates';

// What the page needs of the service client: its `workSessions` group.
export type SavedSessionsApi = SavedSessionsGroup;

export interface SavedSessionsPageProps {
  api: SavedSessionsApi;
  className?: string;
}

function hostOf(origin: string): string {
  try {
    return new URL(origin).host || origin;
  } catch {
    return origin;
  }
}

function detailLine(session: SavedBrowserSession): string {
  const used = session.lastUsedAt ? `usada a ${dayAndMonth(session.lastUsedAt)}` : 'ainda não usada';
  const cookies = `${session.cookieCount} ${session.cookieCount === 1 ? 'cookie' : 'cookies'}`;
  return `Guardada a ${dayAndMonth(session.updatedAt)} · expira a ${dayAndMonth(session.expiresAt)} · ${used} · ${cookies}`;
}

export function SavedSessionsPage({ api, className }: SavedSessionsPageProps) {
  const [sessions, setSessions] = useState<SavedBrowserSession[] | null>(null);
  const [error, setError] = useState('');
  const [confirming, setConfirming] = useState<string | null>(null);
  const [changing, setChanging] = useState<string | null>(null);
  const mounted = useRef(true);

  const load = useCallback(async () => {
    try {
      const list = await api.list();
      if (!mounted.current) return;
      setSessions(list);
      setError('');
    } catch {
      if (!mounted.current) return;
      setError('Não foi possível carregar as sessões guardadas.');
      setSessions((was) => was ?? []);
    }
  }, [api]);

  useEffect(() => {
    mounted.current = true;
    void load();
    return () => {
      mounted.current = false;
    };
  }, [load]);

  async function toggle(session: SavedBrowserSession, enabled: boolean) {
    setChanging(session.id);
    setSessions((was) => was?.map((s) => (s.id === session.id ? { ...s, enabled } : s)) ?? was);
    try {
      await api.update(session.id, enabled);
    } catch {
      setError('Não foi possível alterar a sessão.');
      await load();
    } finally {
      setChanging(null);
    }
  }

  async function remove(session: SavedBrowserSession) {
    setChanging(session.id);
    try {
      await api.remove(session.id);
      setSessions((was) => was?.filter((s) => s.id !== session.id) ?? was);
      setConfirming(null);
    } catch {
      setError('Não foi possível apagar a sessão.');
    } finally {
      setChanging(null);
    }
  }

  return (
    <section className={`vb-work-sessions${className ? ` ${className}` : ''}`} aria-labelledby="vb-work-sessions-title">
      <h3 id="vb-work-sessions-title" className="vb-def-titulo">
        Sessões guardadas
      </h3>
      <p className="vb-def-nota">
        Os sites em que pediste para manter a sessão iniciada depois de assumires o controlo do browser. As cookies ficam
        cifradas no servidor e o modelo nunca as vê; expiram sozinhas.
      </p>
      {sessions === null ? (
        <p className="vb-def-nota" role="status">
          <LoaderCircle size={13} className="vb-spin" aria-hidden /> A carregar…
        </p>
      ) : sessions.length === 0 ? (
        <p className="vb-def-nota">Ainda não guardaste nenhuma sessão.</p>
      ) : (
        <ul className="vb-def-lista">
          {sessions.map((session) => {
            const host = hostOf(session.origin);
            const busy = changing === session.id;
            return (
              <li key={session.id} className="vb-work-session">
                <div className="vb-work-session-text">
                  <strong>{host}</strong>
                  <span className="vb-def-nota">{detailLine(session)}</span>
                </div>
                <label className="vb-work-sessions-toggle">
                  <input
                    type="checkbox"
                    role="switch"
                    className="vb-switch"
                    aria-label={`Usar a sessão de ${host} em tarefas novas`}
                    checked={session.enabled}
                    disabled={busy}
                    onChange={(event) => void toggle(session, event.target.checked)}
                  />
                  <span aria-hidden>Usar em tarefas novas</span>
                </label>
                {confirming === session.id ? (
                  <span className="vb-work-sessions-confirm">
                    <button type="button" className="vb-def-botao" onClick={() => setConfirming(null)}>
                      Cancelar
                    </button>
                    <button type="button" className="vb-def-botao is-danger" disabled={busy} onClick={() => void remove(session)}>
                      Apagar sessão
                    </button>
                  </span>
                ) : (
                  <button
                    type="button"
                    className="vb-def-botao"
                    aria-label={`Apagar a sessão de ${host}`}
                    onClick={() => setConfirming(session.id)}
                  >
                    <Trash2 size={13} aria-hidden /> Apagar
                  </button>
                )}
              </li>
            );
          })}
        </ul>
      )}
      {error && (
        <p className="vb-def-nota" role="alert">
          {error}
        </p>
      )}
    </section>
  );
}
