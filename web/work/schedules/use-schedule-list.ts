import { useEffect, useRef, useState } from 'react';
import type { Schedule, ScheduleLimits } from '../client/schedule-records';
import type { SchedulesMembers } from '../client/work-group';

function failureText(error: unknown): string {
  return error instanceof Error && error.message ? error.message : 'Não foi possível concluir.';
}

// The "Agendadas" list as the service last gave it, with its limits, the notice and error above
// it, the runs shown under each schedule, and the guard that lets one action run at a time.
export function useScheduleList(schedules: SchedulesMembers | undefined) {
  const [list, setList] = useState<Schedule[] | null>(null);
  const [limits, setLimits] = useState<ScheduleLimits | null>(null);
  const [notice, setNotice] = useState('');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState<string | null>(null);
  const acting = useRef(false);
  const [runsOpen, setRunsOpen] = useState<Record<string, number>>({});

  function load() {
    if (!schedules) return () => {};
    let current = true;
    schedules.listar().then(
      (reply) => {
        if (!current) return;
        setList(Array.isArray(reply.agendamentos) ? reply.agendamentos : []);
        setLimits(reply.limites ?? null);
      },
      () => current && setError('Não foi possível carregar as tarefas agendadas.'),
    );
    return () => {
      current = false;
    };
  }

  useEffect(load, [schedules]);

  // One action at a time, over the whole list.
  async function act(schedule: Schedule, action: () => Promise<void>) {
    if (acting.current) return;
    acting.current = true;
    setBusy(schedule.id);
    setError('');
    setNotice('');
    try {
      await action();
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      acting.current = false;
      setBusy(null);
    }
  }

  const replace = (saved: Schedule) => setList((was) => (was ?? []).map((s) => (s.id === saved.id ? saved : s)));

  // Open this schedule's runs, or reload them when open, so a new run shows.
  const showRuns = (id: string) => setRunsOpen((was) => ({ ...was, [id]: (was[id] ?? 0) + 1 }));

  const toggleRuns = (id: string) =>
    setRunsOpen((was) => {
      const { [id]: open, ...rest } = was;
      return open ? rest : { ...was, [id]: 1 };
    });

  return { list, setList, limits, notice, setNotice, error, setError, busy, runsOpen, load, act, replace, showRuns, toggleRuns };
}
