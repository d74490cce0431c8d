// A cloud work task inside the chat, in place of the reply that carries it: its state, plan,
// steps, the decisions it waits for, its files and result, followed live while it runs.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTransport } from '../../app/providers';
import { MarkdownView } from '../../render/MarkdownView';
import type { ChatThreadPort } from '../chat/chat-thread-port';
import { composerWorkStore, useComposerWork } from '../chat/composer-work-store';
import type { WorkSessionSummary } from '../client/records';
import type { WorkEvent, WorkTask } from '../client/task-records';
import { workGroupsOf, type WorkGroup } from '../client/work-group';
import { TaskFiles, type WorkFile } from './progress';
import { LiveThumbnail, TaskBrowserWindows, useTaskBrowser } from './task-browser';
import { TaskActivity } from './TaskActivity';
import { TaskAsks } from './TaskAsks';
import { useAuditLog } from './TaskExtras';
import { TaskFollowUp } from './TaskFollowUp';
import { TaskHead } from './TaskHead';
import { TaskNotices } from './TaskNotices';
import { TaskNow } from './TaskNow';
import { CloudNote, TaskResult } from './TaskResult';
import type { TaskHandlers, TaskScene } from './task-scene';
import { deriveTaskView, type LiveState, type TaskViewModel } from './task-view-model';
import { useTaskActions } from './use-task-actions';
import { useTaskAttention } from './use-task-attention';
import { useTaskFollow, type TaskFollow } from './use-task-follow';
import { useTaskKeys } from './use-task-keys';

export interface TaskViewProps {
  id: string;
  fallback: string;
  // False: no live view and no replay are offered.
  aoVivo?: boolean;
  // The chat's thread, replaced when the task goes on in a new run of its conversation.
  thread: Pick<ChatThreadPort, 'setThread'>;
}

// A view with no work group shows only the reply's text.
export function TaskView(props: TaskViewProps) {
  const work = workGroupsOf(useTransport()).work;
  if (!work?.read) return <MarkdownView text={props.fallback} />;
  return <FollowedTask {...props} work={work} />;
}

function FollowedTask({ id, fallback, aoVivo = true, work, thread }: TaskViewProps & { work: WorkGroup }) {
  const transport = useTransport();
  const live = aoVivo ? workGroupsOf(transport).workLive : undefined;
  const browser = useTaskBrowser(live);
  const [files, setFiles] = useState<WorkFile[]>([]);
  const [fileToOpen, setFileToOpen] = useState<string | null>(null);
  const [expanded, setExpanded] = useState(false);
  const { follow, view } = useFollowedView(id, work, browser.liveState, files);
  const { task, session, events } = follow;
  const actions = useTaskActions({ task, work, live, follow, transport, thread, showLive: browser.showLive, setLiveState: browser.setLiveState });
  const audit = useAuditLog(work, task, follow);
  const stopButton = useRef<HTMLButtonElement>(null);
  const root = useRef<HTMLDivElement>(null);

  usePublishedSession(task, session, view);
  const imageSizes = useMemo(() => imageSizesOf(events.events), [events.events]);
  useTaskAttention(id, view, follow.visible);
  useTaskKeys(root, !!view?.current, {
    stop: () => stopButton.current?.click(),
    goalToComposer: view && !view.active && task?.goal ? () => composerWorkStore.getState().porNoComposer(task.goal) : null,
  });
  const now = useTicker(!!view?.active || !!task?.pending?.expiresAt);

  if (!task || !view) return <TaskLoading fallback={fallback} follow={follow} />;

  const scene: TaskScene = { task, view, session, events, work, live, busy: actions.busy, canSend: !!work.message && !!task.sessionId, now };
  const handlers: TaskHandlers = {
    ...actions.handlers,
    openBrowser: browser.open,
    // File names in step lines open the file, when the view lists the task's files.
    openFile: session && task.sessionId && work.files ? setFileToOpen : undefined,
    toComposer: (text) => composerWorkStore.getState().porNoComposer(text),
  };
  return (
    <div ref={root} className="vb-work-task" data-estado={view.displayState}>
      <TaskHead scene={scene} refreshing={follow.refreshing} stopButton={stopButton} handlers={handlers} />
      {view.active && <TaskNow scene={scene} expanded={expanded} onToggleExpanded={() => setExpanded((was) => !was)} audit={audit} handlers={handlers} />}
      <TaskAsks scene={scene} handlers={handlers} />
      <LiveThumbnail scene={scene} browser={browser} handlers={handlers} />
      <TaskResult scene={scene} />
      {session && task.sessionId && work.files && (
        <TaskFiles
          api={work}
          sessionId={task.sessionId}
          tarefa={task.id}
          versao={follow.filesVersion}
          abrir={fileToOpen}
          onAbrir={setFileToOpen}
          dimensoes={imageSizes}
          eventos={events.events}
          onFicheiros={setFiles}
        />
      )}
      <TaskNotices scene={scene} follow={follow} notice={actions.notice} />
      {!view.active && <TaskActivity scene={scene} audit={audit} handlers={handlers} />}
      <TaskFollowUp scene={scene} handlers={handlers} />
      <CloudNote task={task} active={view.active} />
      <TaskBrowserWindows scene={scene} browser={browser} handlers={handlers} />
    </div>
  );
}

// The task followed from the service, and the view derived from it with what the page adds (the
// live browser's state, the files listed, the composer's approval mode for its session).
function useFollowedView(id: string, work: WorkGroup, liveState: LiveState | null, files: WorkFile[]) {
  const composerAtual = useComposerWork((s) => s.atual);
  const viewOf = useCallback(
    ({ task, session, events }: Pick<TaskFollow, 'task' | 'session' | 'events'>) =>
      task
        ? deriveTaskView({
            taskId: id,
            task,
            session,
            events,
            liveState,
            files,
            composerMode: composerAtual && composerAtual.sessionId === task.sessionId ? composerAtual.modo : null,
          })
        : null,
    [id, liveState, files, composerAtual],
  );
  const follow = useTaskFollow(id, work, (state) => {
    const view = viewOf(state);
    return {
      streaming: !!view && view.active && view.current,
      relevant: !!view && (view.current || view.active || view.status === 'interrupted'),
    };
  });
  const { task, session, events } = follow;
  const view = useMemo(() => viewOf({ task, session, events }), [viewOf, task, session, events]);
  return { follow, view };
}

// The composer learns which session this conversation's task view shows.
function usePublishedSession(task: WorkTask | null, session: WorkSessionSummary | null, view: TaskViewModel | null) {
  useEffect(() => {
    const conversationId = task?.conversationId ?? session?.conversationId;
    if (!task?.sessionId || !conversationId || !session || !view?.current) return;
    composerWorkStore.getState().publicar({
      conversationId,
      sessionId: task.sessionId,
      modo: task.approvalMode,
      ativa: view.active,
      pergunta: !!view.openQuestion,
    });
  }, [task, session, view]);
}

// The reply's text until the task is read, with the reason when it cannot be.
function TaskLoading({ fallback, follow }: { fallback: string; follow: Pick<TaskFollow, 'error' | 'offline' | 'retry'> }) {
  return (
    <div className="vb-work-task" data-estado="carregar">
      <MarkdownView text={fallback} />
      {(follow.error || follow.offline) && (
        <p className="vb-work-status-line" role="status">
          {follow.error || 'Sem ligação — a tentar de novo'}{' '}
          <button type="button" onClick={follow.retry}>
            Tentar novamente
          </button>
        </p>
      )}
    </div>
  );
}

// The current time, ticking every second while `running`.
function useTicker(running: boolean): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!running) return;
    const timer = setInterval(() => setNow(Date.now()), 1_000);
    return () => clearInterval(timer);
  }, [running]);
  return now;
}

// The pixel sizes that "ficheiro" events give, by file id, so the gallery keeps its shape while loading.
function imageSizesOf(events: WorkEvent[]): Record<string, { largura: number; altura: number }> {
  const sizes: Record<string, { largura: number; altura: number }> = {};
  for (const event of events) {
    if (event.tipo === 'ficheiro' && event.id && event.largura && event.altura) sizes[event.id] = { largura: event.largura, altura: event.altura };
  }
  return sizes;
}
