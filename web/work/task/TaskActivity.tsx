// An ended task's activity, folded: its plan, every step, its subagents, the replay of its browser
// and its extras.
import { PlanList, StepFeed, SubagentList, TaskThumbnail } from './progress';
import { Extras } from './TaskExtras';
import { elapsedText } from './task-text';
import type { AuditView, TaskHandlers, TaskScene } from './task-scene';
import type { TaskViewModel } from './task-view-model';

export function TaskActivity({ scene, audit, handlers }: { scene: TaskScene; audit: AuditView; handlers: TaskHandlers }) {
  const { task, view, session, events, live } = scene;
  const shown = view.lines.length > 0 || (events.plan?.length ?? 0) > 0 || session || (task.screenshot && !view.noBrowser);
  if (!shown) return null;
  return (
    <details className="vb-work-activity">
      <summary>{activitySummary(view)}</summary>
      <PlanList itens={events.plan ?? []} recolhivel={false} />
      <StepFeed linhas={view.lines} onAbrirFicheiro={handlers.openFile} />
      <SubagentList eventos={events.events} />
      {!view.noBrowser && (task.screenshot || live) && (
        <TaskThumbnail screenshot={task.screenshot} url={task.url} estado="terminada" onOpen={() => handlers.openBrowser('replay')} />
      )}
      <Extras scene={scene} audit={audit} />
    </details>
  );
}

function activitySummary(view: TaskViewModel): string {
  const steps = view.lines.filter((line) => line.linha.icon !== 'tu').length;
  const parts = [
    view.span && view.span.end - view.span.start >= 1_000 ? `Trabalhou ${elapsedText(view.span.end - view.span.start, false)}` : '',
    steps > 0 ? `${steps} ${steps === 1 ? 'passo' : 'passos'}` : '',
  ].filter((part) => part !== '');
  return parts.length > 0 ? parts.join(' · ') : 'Ver a atividade';
}
