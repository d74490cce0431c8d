// What the task gives back: its result (or the reply it is still writing), what may be missing,
// its sources, and where the content came from.
import { MarkdownView } from '../../render/MarkdownView';
import type { WorkTask } from '../client/task-records';
import { safeResultLinks } from '../local/safe-result-links';
import { SourceList } from './progress';
import { numberSources } from './task-text';
import type { TaskScene } from './task-scene';

export function TaskResult({ scene }: { scene: TaskScene }) {
  const { view } = scene;
  return (
    <>
      {view.resultText ? (
        <div className="vb-work-result">
          <MarkdownView text={numberSources(safeResultLinks(view.resultText))} />
        </div>
      ) : (
        view.active &&
        view.reply && (
          <div className="vb-work-result" aria-busy="true">
            <MarkdownView text={view.reply} streaming />
            <span className="vb-work-writing"> A escrever…</span>
          </div>
        )
      )}
      {!view.active && view.gaps.length > 0 && <p className="vb-work-note">{`Pode faltar: ${view.gaps.join('; ')}`}</p>}
      <SourceList sources={view.sources} />
    </>
  );
}

// Where the task's content came from and who read its pages.
export function CloudNote({ task, active }: { task: WorkTask; active: boolean }) {
  const summary = task.resultLabel
    ? 'Conteúdo obtido das páginas — confirma os dados antes de os usar'
    : task.processor
      ? `As páginas são processadas por ${task.processor.model}`
      : active
        ? 'Podes sair: a tarefa continua na cloud'
        : '';
  if (!summary) return null;
  const processor = task.processor;
  return (
    <details className="vb-work-cloud-note">
      <summary>{summary}</summary>
      {task.resultLabel && <p>{task.resultLabel}</p>}
      {active && <p>Podes sair: a tarefa continua na cloud e avisamos-te no fim.</p>}
      {processor && (
        <p>
          {`As páginas desta tarefa são enviadas a ${processor.model} (${processor.base})`}
          {processor.providers.length > 0 && ` · fornecedores: ${processor.providers.join(', ')}`}
        </p>
      )}
    </details>
  );
}
