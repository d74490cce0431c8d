// The lines under the task that say how it ended or failed, whether the view reaches the service,
// and what the last action did.
import { withoutNothingCreated } from './task-text';
import type { TaskScene } from './task-scene';
import type { TaskFollow } from './use-task-follow';

export function TaskNotices({ scene, follow, notice }: { scene: TaskScene; follow: Pick<TaskFollow, 'error' | 'offline'>; notice: string }) {
  const { view } = scene;
  const errorShown = view.calmNote ? '' : withoutNothingCreated(view.errorText, view.fileCounts);
  return (
    <>
      {view.calmNote ? (
        <p className="vb-work-status-line" role="status">
          {view.calmNote}
        </p>
      ) : (
        errorShown && (
          <p className="vb-work-error" role="alert">
            {errorShown}
          </p>
        )
      )}
      {follow.error && (
        <p className="vb-work-error" role="alert">
          {follow.error}
        </p>
      )}
      {follow.offline && !follow.error && <p className="vb-work-status-line">Sem ligação — a tentar de novo</p>}
      {notice && <p className="vb-work-notice">{notice}</p>}
    </>
  );
}
