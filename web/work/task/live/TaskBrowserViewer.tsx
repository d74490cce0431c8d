// What the task view's full-screen viewer holds: the live browser while the task runs, else the
// replay, and the task's last screenshot when there is nothing to replay.
import { useState } from 'react';
import type { WorkLiveGroup } from '../../client/work-group';
import { ScreenshotImage } from '../ScreenshotImage';
import type { LiveBrowserState } from './live-records';
import { LiveBrowserView } from './LiveBrowserView';
import { ReplayView } from './ReplayView';

export interface TaskBrowserViewerProps {
  taskId: string;
  api: WorkLiveGroup;
  live: boolean;
  screenshot: string | null;
  onStop?: () => void;
  onStateChange?: (state: LiveBrowserState | null) => void;
}

export function TaskBrowserViewer({ taskId, api, live, screenshot, onStop, onStateChange }: TaskBrowserViewerProps) {
  const [keyframes, setKeyframes] = useState<number | null>(null);
  if (live) return <LiveBrowserView taskId={taskId} api={api} onStop={onStop} onStateChange={onStateChange} fallbackImage={screenshot} />;
  return (
    <>
      <ReplayView taskId={taskId} api={api} onCarregado={setKeyframes} />
      {screenshot && keyframes === 0 && (
        <figure className="vb-replay-last">
          <ScreenshotImage screenshot={screenshot} alt="Última captura do browser VeboWork" />
          <figcaption>Captura do último passo · campos sensíveis tapados</figcaption>
        </figure>
      )}
    </>
  );
}
