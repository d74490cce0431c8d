// A schedule the agent proposes: the user confirms it (it starts running) or discards it (it is
// deleted). A refusal keeps the offer open with the service's reason.
import { CalendarCheck, X } from 'lucide-react';
import { useState } from 'react';
import { useTransport } from '../../../app/providers';
import { messageOf } from '../../../app/ui/text';
import type { WorkEvent } from '../../client/task-records';
import { workGroupsOf } from '../../client/work-group';

type Outcome = 'pendente' | 'confirmada' | 'descartada';

const outcomeTexts: Record<Exclude<Outcome, 'pendente'>, string> = {
  confirmada: 'Agendada. Encontras e editas em Tarefas › Agendadas.',
  descartada: 'Proposta descartada.',
};

export function ScheduleProposalCard({ evento }: { evento: WorkEvent }) {
  const schedules = workGroupsOf(useTransport()).work?.agendamentos;
  const [outcome, setOutcome] = useState<Outcome>('pendente');
  const [running, setRunning] = useState(false);
  const [error, setError] = useState('');
  const text = (key: string) => (typeof evento[key] === 'string' ? (evento[key] as string) : '');
  const zone = text('fusoHorario') && text('fusoHorario') !== 'Europe/Lisbon' ? ` (${text('fusoHorario')})` : '';

  const settle = async (next: Exclude<Outcome, 'pendente'>) => {
    if (!schedules || !evento.id || running) return;
    setRunning(true);
    setError('');
    try {
      if (next === 'confirmada') await schedules.atualizar(evento.id, { estado: 'ativo' });
      else await schedules.apagar(evento.id);
      setOutcome(next);
    } catch (failure) {
      setError(messageOf(failure, 'Não foi possível guardar.'));
    } finally {
      setRunning(false);
    }
  };

  return (
    <div className="vb-work-agendamento" role="group" aria-label="Tarefa agendada proposta">
      <p>
        O agente propôs repetir esta tarefa: <strong>{text('titulo')}</strong>
        {` — ${text('descricao').toLowerCase()}${zone}.`}
      </p>
      {outcome === 'pendente' && schedules && (
        <div className="vb-work-confirm-actions">
          <button type="button" disabled={running} onClick={() => void settle('descartada')}>
            <X size={14} aria-hidden /> Descartar
          </button>
          <button type="button" className="is-primary" disabled={running} onClick={() => void settle('confirmada')}>
            <CalendarCheck size={14} aria-hidden /> Confirmar agendamento
          </button>
        </div>
      )}
      {outcome !== 'pendente' && (
        <p className="vb-work-notice" role="status">
          {outcomeTexts[outcome]}
        </p>
      )}
      {error && (
        <p className="vb-work-error" role="alert">
          {error}
        </p>
      )}
    </div>
  );
}
