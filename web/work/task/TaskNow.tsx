// What a running task is doing now: its plan, its latest steps (all of them when expanded), the
// tool at work with its live output, and its subagents.
import type { WorkEvent } from '../client/task-records';
import { PlanList, StepFeed, SubagentList } from './progress';
import { Extras } from './TaskExtras';
import type { AuditView, TaskHandlers, TaskScene } from './task-scene';
import type { TaskViewModel } from './task-view-model';

export function TaskNow({
  scene,
  expanded,
  onToggleExpanded,
  audit,
  handlers,
}: {
  scene: TaskScene;
  expanded: boolean;
  onToggleExpanded(): void;
  audit: AuditView;
  handlers: TaskHandlers;
}) {
  const { view, events, session, canSend, now } = scene;
  const shownLines = expanded ? view.lines : view.lines.slice(-3);
  return (
    <>
      {view.resumed && <p className="vb-work-note">Retomada depois de uma atualização do servidor</p>}
      {view.openQuestion?.origem !== 'plano' && <PlanList itens={events.plan ?? []} />}
      <div className="vb-work-now">
        <StepFeed
          linhas={shownLines}
          aTrabalhar={view.runningTool?.label || view.thinkingLabel}
          pensar={!view.runningTool}
          saidaAoVivo={view.runningTool?.output}
          nota={slowNotice(view, events.events, now)}
          anunciar={!expanded}
          onAbrirFicheiro={handlers.openFile}
          onTentarDeNovo={canSend ? (line) => void handlers.send(`Tenta de novo este passo, que falhou: «${line.linha.texto.slice(0, 200)}».`) : undefined}
        />
        <SubagentList eventos={events.events} />
        {(view.lines.length > 3 || session) && (
          <button type="button" className="vb-work-toggle" onClick={onToggleExpanded}>
            {expanded ? 'Mostrar menos' : view.lines.length > 3 ? `Ver tudo (${view.lines.length})` : 'Ver detalhes'}
          </button>
        )}
        {expanded && <Extras scene={scene} audit={audit} />}
      </div>
    </>
  );
}

const slowAfterMs = 20_000;

// After 20 s without a new event the working line says why it may be slow.
function slowNotice(view: TaskViewModel, events: WorkEvent[], now: number): string {
  if (!view.runningTool && !view.thinkingLabel) return '';
  const newest = events.reduce((latest, event) => Math.max(latest, Date.parse(event.em) || 0), 0);
  if (newest === 0 || now - newest < slowAfterMs) return '';
  if (view.effectiveStatus === 'queued') return 'Há outras tarefas à frente. Esta começa sozinha, sem fazeres nada.';
  if (view.lines.length === 0) return 'Está a demorar mais do que o costume: o modelo pode estar a arrancar.';
  return 'Este passo está a demorar mais do que o costume.';
}
