// Creating or updating a schedule once at a time, with the service's reason when it refuses.
import { useRef, useState } from 'react';
import { useTransport } from '../../app/providers';
import type { Schedule, ScheduleBody } from '../client/schedule-records';
import { workGroupsOf } from '../client/work-group';

export function useScheduleSave(existente: Schedule | undefined, onGuardado: (schedule: Schedule) => void) {
  const schedules = workGroupsOf(useTransport()).work?.agendamentos;
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState('');
  // A second submit before the first one's state lands must not send twice.
  const savingNow = useRef(false);

  // `problem`: why the draft cannot be sent as it stands, shown instead of sending.
  async function save(body: ScheduleBody, problem: string | null) {
    if (savingNow.current || !schedules) return;
    setError(problem ?? '');
    if (problem !== null) return;
    savingNow.current = true;
    setSaving(true);
    try {
      onGuardado(existente ? await schedules.atualizar(existente.id, body) : await schedules.criar(body));
    } catch (failure) {
      setError(failure instanceof Error && failure.message ? failure.message : 'Não foi possível guardar.');
    } finally {
      savingNow.current = false;
      setSaving(false);
    }
  }

  return { saving, error, save };
}
