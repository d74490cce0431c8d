// The task's browser in a window of its own: live, or the replay of what the agent did, when the
// service has a live group; otherwise the last screenshot at full size.
import { useCallback, useState } from 'react';
import type { WorkLiveGroup } from '../client/work-group';
import { TaskBrowserViewer } from './live/TaskBrowserViewer';
import { ScreenshotLightbox, TaskThumbnail, TaskViewerDialog } from './progress';
import { pendingActionOf, type TaskHandlers, type TaskScene } from './task-scene';
import type { LiveState } from './task-view-model';

export interface TaskBrowser {
  // What the live view last said (the page it shows, who controls it).
  liveState: LiveState | null;
  setLiveState(state: LiveState | null): void;
  mode: 'vivo' | 'replay' | null;
  lightboxOpen: boolean;
  open(mode: 'vivo' | 'replay'): void;
  showLive(): void;
  close(): void;
  closeLightbox(): void;
}

export function useTaskBrowser(live: WorkLiveGroup | undefined): TaskBrowser {
  const [liveState, setLiveState] = useState<LiveState | null>(null);
  const [mode, setMode] = useState<'vivo' | 'replay' | null>(null);
  const [lightboxOpen, setLightboxOpen] = useState(false);
  const close = useCallback(() => {
    setMode(null);
    setLiveState(null);
  }, []);
  return {
    liveState,
    setLiveState,
    mode,
    lightboxOpen,
    open: (next) => (live ? setMode(next) : setLightboxOpen(true)),
    showLive: () => setMode('vivo'),
    close,
    closeLightbox: () => setLightboxOpen(false),
  };
}

// The running task's browser in small, while no action waits for approval.
export function LiveThumbnail({ scene, browser, handlers }: { scene: TaskScene; browser: TaskBrowser; handlers: TaskHandlers }) {
  const { task, view, live } = scene;
  if (!view.active || view.noBrowser || pendingActionOf(scene) || !(task.screenshot || live)) return null;
  return (
    <TaskThumbnail
      screenshot={task.screenshot}
      url={browser.liveState?.pagina ?? task.url}
      estado={view.userControls ? 'tu' : view.takeoverNeeded ? 'precisa' : 'ao-vivo'}
      onOpen={() => handlers.openBrowser('vivo')}
    />
  );
}

export function TaskBrowserWindows({ scene, browser, handlers }: { scene: TaskScene; browser: TaskBrowser; handlers: TaskHandlers }) {
  const { task, view, live } = scene;
  return (
    <>
      {browser.mode && live && (
        <TaskViewerDialog titulo={browser.mode === 'vivo' ? 'Browser da tarefa' : 'O que o agente fez'} url={browser.liveState?.pagina ?? task.url} onClose={browser.close}>
          <TaskBrowserViewer
            taskId={task.id}
            api={live}
            live={browser.mode === 'vivo' && view.active}
            screenshot={task.screenshot}
            onStop={() => handlers.decide('stop')}
            onStateChange={browser.setLiveState}
          />
        </TaskViewerDialog>
      )}
      {browser.lightboxOpen && task.screenshot && <ScreenshotLightbox screenshot={task.screenshot} onClose={browser.closeLightbox} />}
    </>
  );
}
