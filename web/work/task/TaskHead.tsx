// The task's status line: its icon and state, the plan step it is on, how long it has worked, and
// the stop button while it runs.
import { CircleAlert, CircleCheck, CircleDot, Hand, LoaderCircle, Square } from 'lucide-react';
import type { RefObject } from 'react';
import { elapsedText } from './task-text';
import type { TaskHandlers, TaskScene } from './task-scene';
import type { TaskViewModel } from './task-view-model';

export function TaskHead({
  scene,
  refreshing,
  stopButton,
  handlers,
}: {
  scene: TaskScene;
  refreshing: boolean;
  stopButton: RefObject<HTMLButtonElement | null>;
  handlers: TaskHandlers;
}) {
  const { view, busy, now } = scene;
  const spanText = spanTextOf(view, now);
  return (
    <div className="vb-work-head" data-ativa={view.active || undefined}>
      <StatusIcon view={view} />
      <span className="vb-work-status" role="status" aria-live="polite">
        {view.statusLabel}
      </span>
      {view.planProgress && <span className="vb-work-progress">{` · Passo ${view.planProgress.position} de ${view.planProgress.length}`}</span>}
      {spanText && <span className="vb-work-elapsed">{` · ${spanText}`}</span>}
      {refreshing && <span className="vb-work-refreshing"> A atualizar…</span>}
      {view.active && (
        <button ref={stopButton} type="button" className="vb-work-stop" aria-label="Parar tarefa" title="Parar" disabled={busy} onClick={() => handlers.decide('stop')}>
          <Square size={14} aria-hidden />
        </button>
      )}
    </div>
  );
}

function StatusIcon({ view }: { view: TaskViewModel }) {
  if (view.waitingOnUser && !view.userControls) return <Hand size={16} className="vb-work-icon" aria-hidden />;
  if (view.partial) return <CircleAlert size={16} className="vb-work-icon" aria-hidden />;
  if (view.displayState === 'running' || view.displayState === 'queued') return <LoaderCircle size={16} className="vb-work-icon vb-spin" aria-hidden />;
  if (view.displayState === 'done') return <CircleCheck size={16} className="vb-work-icon" aria-hidden />;
  if (view.displayState === 'error') return <CircleAlert size={16} className="vb-work-icon" aria-hidden />;
  return <CircleDot size={16} className="vb-work-icon" aria-hidden />;
}

function spanTextOf(view: TaskViewModel, now: number): string {
  if (!view.span) return '';
  const end = view.active ? Math.max(now, view.span.end) : view.span.end;
  return end - view.span.start >= 1_000 ? elapsedText(end - view.span.start, view.active) : '';
}
