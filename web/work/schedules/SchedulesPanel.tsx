// The "Agendadas" tab: the account's scheduled tasks with their limits, one action at a time on
// them (pause, resume or confirm, run now, edit, runs, delete), and the form in place of the list.
import { LoaderCircle, Pause, Pencil, Play, Plus, Trash2, Zap } from 'lucide-react';
import { useState } from 'react';
import { useTransport } from '../../app/providers';
import { newRequestId } from '../client/request-id';
import type { Schedule } from '../client/schedule-records';
import { workGroupsOf } from '../client/work-group';
import { defaultTimeZone, formatInZone } from './cron';
import { runResultLabels, scheduleStateLabels } from './labels';
import { ScheduleForm } from './ScheduleForm';
import { ScheduleRuns } from './ScheduleRuns';
import { useScheduleList } from './use-schedule-list';

function intervalText(minutes: number): string {
  return minutes >= 60 ? `${minutes / 60} h` : `${minutes} min`;
}

export function SchedulesPanel({ onOpen }: { onOpen(conversationId: string): void }) {
  const schedules = workGroupsOf(useTransport()).work?.agendamentos;
  const { list, setList, limits, notice, setNotice, error, setError, busy, runsOpen, load, act, replace, showRuns, toggleRuns } =
    useScheduleList(schedules);
  // The form: null closed, "new", or the schedule being edited.
  const [editing, setEditing] = useState<Schedule | 'new' | null>(null);

  if (!schedules) return <p className="vb-tasks-note">Este servidor ainda não tem tarefas agendadas.</p>;

  const setState = (schedule: Schedule, estado: 'ativo' | 'pausado') =>
    act(schedule, async () => replace(await schedules.atualizar(schedule.id, { estado })));

  const runNow = (schedule: Schedule) =>
    act(schedule, async () => {
      await schedules.executar(schedule.id, newRequestId());
      setNotice(`«${schedule.titulo}» está na fila. Avisamos-te quando terminar.`);
      showRuns(schedule.id);
      load();
    });

  const remove = (schedule: Schedule) => {
    if (!window.confirm(`Apagar «${schedule.titulo}»? As conversas das execuções ficam.`)) return;
    void act(schedule, async () => {
      await schedules.apagar(schedule.id);
      setList((was) => (was ?? []).filter((s) => s.id !== schedule.id));
    });
  };

  if (editing) {
    return (
      <ScheduleForm
        existente={editing === 'new' ? undefined : editing}
        onCancelar={() => setEditing(null)}
        onGuardado={(saved) => {
          setError('');
          if (editing === 'new') {
            setList((was) => [saved, ...(was ?? [])]);
            setNotice(`«${saved.titulo}» agendada: ${saved.descricao.toLowerCase()}.`);
          } else {
            replace(saved);
            setNotice('Alterações guardadas.');
          }
          setEditing(null);
        }}
      />
    );
  }

  return (
    <div className="vb-schedules">
      {limits && (
        <div className="vb-schedules-top">
          <span>
            {(list ?? []).filter((s) => s.estado === 'ativo').length} de {limits.max} ativas · no máximo uma execução a
            cada {intervalText(limits.intervaloMinimoMin)}
          </span>
          <button type="button" className="vb-modal-btn vb-modal-btn-primary" onClick={() => setEditing('new')}>
            <Plus size={14} aria-hidden /> Nova tarefa agendada
          </button>
        </div>
      )}
      <p className="vb-tasks-notice" role="status">
        {notice}
      </p>
      {error && (
        <p className="vb-tasks-error" role="alert">
          {error}
        </p>
      )}
      {!list ? (
        !error && (
          <p className="vb-tasks-note" role="status">
            <LoaderCircle size={14} className="vb-spin" aria-hidden /> A carregar…
          </p>
        )
      ) : list.length === 0 ? (
        <p className="vb-tasks-note">
          Ainda não há tarefas agendadas. Cria uma aqui, ou numa tarefa terminada escolhe «Repetir esta tarefa…».
        </p>
      ) : (
        <ul className="vb-schedule-list">
          {list.map((schedule) => (
            <ScheduleItem
              key={schedule.id}
              schedule={schedule}
              busy={busy === schedule.id}
              runs={runsOpen[schedule.id]}
              handlers={{
                setState: (estado) => void setState(schedule, estado),
                runNow: () => void runNow(schedule),
                edit: () => setEditing(schedule),
                toggleRuns: () => toggleRuns(schedule.id),
                remove: () => remove(schedule),
                onOpen,
              }}
            />
          ))}
        </ul>
      )}
    </div>
  );
}

interface ItemHandlers {
  setState(estado: 'ativo' | 'pausado'): void;
  runNow(): void;
  edit(): void;
  toggleRuns(): void;
  remove(): void;
  onOpen(conversationId: string): void;
}

function ScheduleItem({ schedule, busy, runs, handlers }: { schedule: Schedule; busy: boolean; runs?: number; handlers: ItemHandlers }) {
  const zone = schedule.gatilho?.fusoHorario || defaultTimeZone;
  const { estado, titulo } = schedule;
  const next =
    estado === 'pendente'
      ? 'Proposta pelo agente — confirma para começar.'
      : schedule.proximaEm
        ? `Próxima: ${formatInZone(schedule.proximaEm, zone)}`
        : 'Sem próxima execução';
  const last = schedule.ultimoResultado
    ? ` · Última: ${(runResultLabels[schedule.ultimoResultado] ?? schedule.ultimoResultado).toLowerCase()}${
        schedule.ultimaEm ? ` (${formatInZone(schedule.ultimaEm, zone)})` : ''
      }`
    : '';
  return (
    <li className="vb-schedule" data-estado={estado}>
      <div className="vb-schedule-title">{titulo}</div>
      <div className="vb-schedule-line">
        <span className="vb-schedule-state">{scheduleStateLabels[estado] ?? estado}</span> · {schedule.descricao}
        {zone !== defaultTimeZone && ` (${zone})`}
      </div>
      <div className="vb-schedule-line">
        {next}
        {last}
      </div>
      <div className="vb-schedule-actions" role="group" aria-label={`Ações de ${titulo}`}>
        {estado === 'ativo' ? (
          <button type="button" disabled={busy} onClick={() => handlers.setState('pausado')}>
            <Pause size={13} aria-hidden /> Pausar
          </button>
        ) : (
          <button type="button" disabled={busy} onClick={() => handlers.setState('ativo')}>
            <Play size={13} aria-hidden /> {estado === 'pendente' ? 'Confirmar' : 'Retomar'}
          </button>
        )}
        {estado !== 'pendente' && (
          <button type="button" disabled={busy} onClick={handlers.runNow}>
            <Zap size={13} aria-hidden /> Executar agora
          </button>
        )}
        <button type="button" disabled={busy} onClick={handlers.edit}>
          <Pencil size={13} aria-hidden /> Editar
        </button>
        <button type="button" aria-expanded={!!runs} onClick={handlers.toggleRuns}>
          Execuções
        </button>
        <button type="button" disabled={busy} aria-label={`Apagar ${titulo}`} onClick={handlers.remove}>
          <Trash2 size={13} aria-hidden />
        </button>
      </div>
      {runs && <ScheduleRuns key={runs} id={schedule.id} zone={zone} onOpen={handlers.onOpen} />}
    </li>
  );
}
