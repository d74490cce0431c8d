// The runs of one scheduled task, newest first, with their files and conversations.
import { LoaderCircle } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useTransport } from '../../app/providers';
import type { ScheduleRun } from '../client/schedule-records';
import { workGroupsOf } from '../client/work-group';
import { formatInZone } from './cron';
import { runResultLabels } from './labels';
import { RunFiles } from './RunFiles';

export interface ScheduleRunsProps {
  id: string;
  zone: string;
  onOpen(conversationId: string): void;
}

export function ScheduleRuns({ id, zone, onOpen }: ScheduleRunsProps) {
  const schedules = workGroupsOf(useTransport()).work?.agendamentos;
  const [runs, setRuns] = useState<ScheduleRun[] | null>(null);
  const [error, setError] = useState('');

  useEffect(() => {
    if (!schedules) return;
    let current = true;
    schedules.execucoes(id).then(
      (reply) => current && setRuns(Array.isArray(reply.execucoes) ? reply.execucoes : []),
      () => current && setError('Não foi possível ler as execuções.'),
    );
    return () => {
      current = false;
    };
  }, [schedules, id]);

  if (error) return <p className="vb-schedule-runs-note" role="alert">{error}</p>;
  if (!runs) {
    return (
      <p className="vb-schedule-runs-note" role="status">
        <LoaderCircle size={13} className="vb-spin" aria-hidden /> A carregar…
      </p>
    );
  }
  if (runs.length === 0) return <p className="vb-schedule-runs-note">Ainda não correu.</p>;
  return (
    <ol className="vb-schedule-runs" aria-label="Execuções">
      {runs.map((run) => (
        <li key={run.id} data-resultado={run.resultado}>
          <span className="vb-schedule-run-when">
            {formatInZone(run.agendadaPara, zone)}
            {run.manual ? ' · manual' : ''}
          </span>
          <span className="vb-schedule-run-result">{runResultLabels[run.resultado] ?? run.resultado}</span>
          {run.detalhe && <span className="vb-schedule-run-detail">{run.detalhe}</span>}
          {run.ficheiros?.length > 0 && <RunFiles files={run.ficheiros} />}
          {run.conversationId && (
            <button type="button" className="vb-schedule-run-open" onClick={() => onOpen(run.conversationId!)}>
              Abrir
            </button>
          )}
        </li>
      ))}
    </ol>
  );
}
