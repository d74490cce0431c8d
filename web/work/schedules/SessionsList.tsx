// The "Sessões" tab: the account's work sessions, filtered and paged, each opening its conversation.
import { LoaderCircle, ScrollText } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { AnswerTooLarge } from '../../app/answer-bounds';
import { useTransport } from '../../app/providers';
import { ShowMore } from '../../app/ui/ShowMore';
import { useShownCount } from '../../app/ui/use-shown-count';
import { normaliseWorkSession, waitingReasonLabels, workingStates, type WorkSessionSummary } from '../client/records';
import { workGroupsOf } from '../client/work-group';
import { dayAndMonth } from '../dates';
import { AuditLog } from '../task/cards';
import { useWorkRefresh } from '../task/use-work-refresh';
import { sessionFilters, sessionStateLabels, type SessionFilter } from './labels';

const dayMs = 86_400_000;
// Sessions drawn at first, and added by each "Mostrar mais", whatever a page of the service holds.
export const rowsPerDraw = 100;
const clockFormat = new Intl.DateTimeFormat('pt-PT', { hour: '2-digit', minute: '2-digit' });
const weekdayFormat = new Intl.DateTimeFormat('pt-PT', { weekday: 'short' });

// Recent times by the clock, this week's by the weekday, older ones by the date.
export function sessionTime(iso: string, now = Date.now()): string {
  const at = Date.parse(iso);
  if (!Number.isFinite(at)) return '';
  const age = now - at;
  if (age < dayMs) return clockFormat.format(at);
  if (age < 7 * dayMs) return weekdayFormat.format(at);
  return dayAndMonth(at);
}

function stateLine(session: WorkSessionSummary): string {
  const state =
    (session.motivo && waitingReasonLabels[session.motivo]) || sessionStateLabels[session.estado] || session.estado;
  return session.execucoes > 1 ? `${state} · ${session.execucoes} execuções` : state;
}

export function SessionsList({ onOpen }: { onOpen(conversationId: string): void }) {
  const work = workGroupsOf(useTransport()).work;
  const sessionsOf = work?.sessions;
  const [filter, setFilter] = useState<SessionFilter>('todas');
  const [sessions, setSessions] = useState<WorkSessionSummary[] | null>(null);
  const [nextCursor, setNextCursor] = useState<string | null>(null);
  const [error, setError] = useState('');
  const [loadingMore, setLoadingMore] = useState(false);
  // The session whose audit log is open under its item, with the entries once read.
  const [audit, setAudit] = useState<{ sessionId: string; entradas: unknown[] | null } | null>(null);
  // Replies for a filter no longer shown are dropped; among the rest the last answer wins.
  const generation = useRef(0);
  const shownRows = useShownCount(rowsPerDraw);

  const loadPage = useCallback(
    async (cursor?: string) => {
      if (!sessionsOf) return;
      const mine = generation.current;
      try {
        const reply = await sessionsOf({ filtro: filter, cursor });
        if (mine !== generation.current) return;
        const page = (Array.isArray(reply.sessoes) ? reply.sessoes : []).flatMap((value) => normaliseWorkSession(value) ?? []);
        setSessions((was) => (cursor ? [...(was ?? []), ...page] : page));
        setNextCursor(typeof reply.nextCursor === 'string' && reply.nextCursor ? reply.nextCursor : null);
        setError('');
      } catch (failure) {
        if (mine === generation.current) setError(failure instanceof AnswerTooLarge ? failure.message : 'Não foi possível carregar as tarefas.');
      }
    },
    [sessionsOf, filter],
  );

  useEffect(() => {
    generation.current += 1;
    setSessions(null);
    setNextCursor(null);
    setError('');
    void loadPage();
  }, [loadPage]);

  useWorkRefresh(() => void loadPage());

  function toggleAudit(sessionId: string) {
    if (!work?.audit || audit?.sessionId === sessionId) {
      setAudit(null);
      return;
    }
    setAudit({ sessionId, entradas: null });
    work.audit(sessionId).then(
      (entradas) => setAudit((open) => (open?.sessionId === sessionId ? { sessionId, entradas } : open)),
      () => {
        setAudit((open) => (open?.sessionId === sessionId ? null : open));
        setError('Não foi possível ler o registo.');
      },
    );
  }

  async function more() {
    if (!nextCursor || loadingMore) return;
    setLoadingMore(true);
    await loadPage(nextCursor);
    setLoadingMore(false);
  }

  return (
    <div className="vb-work-sessions-list">
      <div className="vb-tasks-filters" role="group" aria-label="Filtrar tarefas">
        {sessionFilters.map((option) => (
          <button
            key={option.id}
            type="button"
            aria-pressed={filter === option.id}
            onClick={() => setFilter(option.id)}
          >
            {option.rotulo}
          </button>
        ))}
      </div>
      {error && (
        <div className="vb-tasks-error" role="alert">
          {error}{' '}
          <button type="button" onClick={() => void loadPage()}>
            Tentar novamente
          </button>
        </div>
      )}
      {sessions === null ? (
        !error && (
          <p className="vb-tasks-note" role="status">
            <LoaderCircle size={14} className="vb-spin" aria-hidden /> A carregar…
          </p>
        )
      ) : sessions.length === 0 ? (
        <p className="vb-tasks-note">
          {filter === 'todas'
            ? 'Ainda não há tarefas. Muda a conversa para Work e descreve o que queres feito.'
            : 'Nenhuma tarefa neste filtro.'}
        </p>
      ) : (
        <ul className="vb-tasks-list">
          {sessions.slice(0, shownRows.count).map((session) => (
            <li key={session.id} data-estado={session.estado} data-motivo={session.motivo}>
              <button
                type="button"
                className="vb-tasks-item"
                disabled={!session.conversationId}
                onClick={() => session.conversationId && onOpen(session.conversationId)}
              >
                <span className="vb-tasks-item-title">{session.titulo}</span>
                <span className="vb-tasks-item-time">{sessionTime(session.atualizadaEm)}</span>
                <span className="vb-tasks-item-state">{stateLine(session)}</span>
              </button>
              {work?.audit && (
                <button
                  type="button"
                  className="vb-tasks-audit-toggle"
                  aria-label={`Registo de ${session.titulo}`}
                  aria-expanded={audit?.sessionId === session.id}
                  title="Registo"
                  onClick={() => toggleAudit(session.id)}
                >
                  <ScrollText size={14} aria-hidden />
                </button>
              )}
              {audit?.sessionId === session.id && audit.entradas && (
                <AuditLog entradas={audit.entradas} aCorrer={(workingStates as readonly string[]).includes(session.estado)} />
              )}
            </li>
          ))}
        </ul>
      )}
      <ShowMore hidden={(sessions?.length ?? 0) - shownRows.count} onMore={shownRows.more} className="vb-tasks-more" />
      {nextCursor && (sessions?.length ?? 0) <= shownRows.count && (
        <button type="button" className="vb-tasks-more" disabled={loadingMore} onClick={() => void more()}>
          {loadingMore ? 'A carregar…' : 'Mostrar mais'}
        </button>
      )}
    </div>
  );
}
