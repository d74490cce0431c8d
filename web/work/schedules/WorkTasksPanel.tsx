// The "Tarefas" dialog: the work sessions and, where the service has them, the scheduled tasks.
// Loaded on its own, ahead of use, by the chat screen.
import { useId, useState } from 'react';
import { useTransport } from '../../app/providers';
import { ModalSheet } from '../../app/ui/ModalSheet';
import { workGroupsOf } from '../client/work-group';
import { SchedulesPanel } from './SchedulesPanel';
import { SessionsList } from './SessionsList';

export type TasksTab = 'sessoes' | 'agendadas';

export interface WorkTasksPanelProps {
  onClose(): void;
  onOpen(conversationId: string): void;
  separadorInicial?: TasksTab;
}

const tabs: { id: TasksTab; rotulo: string }[] = [
  { id: 'sessoes', rotulo: 'Sessões' },
  { id: 'agendadas', rotulo: 'Agendadas' },
];

export function WorkTasksPanel({ onClose, onOpen, separadorInicial = 'sessoes' }: WorkTasksPanelProps) {
  const withSchedules = !!workGroupsOf(useTransport()).work?.agendamentos;
  const [tab, setTab] = useState<TasksTab>(withSchedules ? separadorInicial : 'sessoes');
  const ids = useId();
  return (
    <ModalSheet open title="Tarefas" className="vb-tasks-dialog" onClose={onClose}>
      {withSchedules && (
        <div role="tablist" aria-label="Tarefas" className="vb-tasks-tabs">
          {tabs.map((option) => (
            <button
              key={option.id}
              type="button"
              role="tab"
              id={`${ids}-${option.id}`}
              aria-selected={tab === option.id}
              aria-controls={`${ids}-painel`}
              onClick={() => setTab(option.id)}
            >
              {option.rotulo}
            </button>
          ))}
        </div>
      )}
      <div id={`${ids}-painel`} role={withSchedules ? 'tabpanel' : undefined} aria-labelledby={withSchedules ? `${ids}-${tab}` : undefined}>
        {tab === 'agendadas' ? <SchedulesPanel onOpen={onOpen} /> : <SessionsList onOpen={onOpen} />}
      </div>
    </ModalSheet>
  );
}
