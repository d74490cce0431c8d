// The words the tasks dialog shows for the service's codes.
import type { ScheduleState } from '../client/schedule-records';

export const scheduleStateLabels: Record<ScheduleState, string> = {
  ativo: 'Ativa',
  pausado: 'Pausada',
  erro: 'Pausada por erros',
  pendente: 'Por confirmar',
};

export const runResultLabels: Record<string, string> = {
  pendente: 'A preparar',
  na_fila: 'Na fila',
  a_decorrer: 'A decorrer',
  concluida: 'Concluída',
  a_espera: 'Precisa de ti',
  erro: 'Falhou',
  parada: 'Parada',
  interrompida: 'Interrompida',
  ignorada: 'Ignorada',
};

export const sessionStateLabels: Record<string, string> = {
  queued: 'Na fila',
  running: 'A decorrer',
  approval: 'Precisa da tua aprovação',
  a_espera: 'À espera de ti',
  done: 'Concluída',
  error: 'Precisa de atenção',
  stopped: 'Parada',
  interrupted: 'Interrompida',
};

export const sessionFilters = [
  { id: 'todas', rotulo: 'Todas' },
  { id: 'a_decorrer', rotulo: 'A decorrer' },
  { id: 'a_espera', rotulo: 'À espera de ti' },
  { id: 'concluidas', rotulo: 'Concluídas' },
] as const;

export type SessionFilter = (typeof sessionFilters)[number]['id'];
