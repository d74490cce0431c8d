// The task's extras under its steps: the approval mode of its session and its audit log, read only
// when asked for.
import { useState } from 'react';
import type { WorkTask } from '../client/task-records';
import type { WorkGroup } from '../client/work-group';
import { AuditLog } from './cards';
import type { AuditView, TaskScene } from './task-scene';
import type { TaskFollow } from './use-task-follow';

export function useAuditLog(work: WorkGroup, task: WorkTask | null, follow: Pick<TaskFollow, 'setError'>): AuditView {
  const [entries, setEntries] = useState<unknown[] | null>(null);
  const toggle = () => {
    if (entries) {
      setEntries(null);
      return;
    }
    if (!task?.sessionId || !work.audit) return;
    work.audit(task.sessionId).then(setEntries, () => follow.setError('Não foi possível ler o registo.'));
  };
  return { entries, available: !!work.audit, toggle };
}

export function Extras({ scene, audit }: { scene: TaskScene; audit: AuditView }) {
  const { view, session } = scene;
  return (
    <div className="vb-work-extras">
      {session && <p>{`Aprovações: ${view.approvalMode === 'automatico' ? 'automático (um revisor aprova a rotina)' : 'perguntar sempre'}`}</p>}
      {audit.available && (
        <button type="button" onClick={audit.toggle}>
          {audit.entries ? 'Esconder o registo' : 'Ver o registo'}
        </button>
      )}
      {audit.entries && <AuditLog entradas={audit.entries} aCorrer={view.active} />}
    </div>
  );
}
