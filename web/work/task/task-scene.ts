// What every part of a followed task's view reads, and the one set of handlers it may call.
import type { WorkSessionSummary } from '../client/records';
import type { WorkTask } from '../client/task-records';
import type { Decision, WorkGroup, WorkLiveGroup } from '../client/work-group';
import type { TaskEvents } from './merge-events';
import type { TaskViewModel } from './task-view-model';

export interface TaskScene {
  task: WorkTask;
  view: TaskViewModel;
  session: WorkSessionSummary | null;
  events: TaskEvents;
  work: WorkGroup;
  // The live browser group; absent when the view offers no live view and no replay.
  live: WorkLiveGroup | undefined;
  // An action is under way, so the buttons that would start another are off.
  busy: boolean;
  // The task takes messages: the service has a message route and the task a session.
  canSend: boolean;
  // The current time, ticking while the task runs or a deadline counts down.
  now: number;
}

export interface TaskHandlers {
  decide(decision: Decision, always?: boolean): void;
  // Resolves to whether the message went out.
  send(text: string, questionId?: string): Promise<boolean>;
  continueTask(): void;
  takeOver(): void;
  openBrowser(mode: 'vivo' | 'replay'): void;
  // Set only when the view lists the task's files, so that file names in step lines open them.
  openFile: ((id: string) => void) | undefined;
  toComposer(text: string): void;
}

// The task's audit log, read on demand.
export interface AuditView {
  entries: unknown[] | null;
  available: boolean;
  toggle(): void;
}

// The action waiting for approval, when the view shows one.
export function pendingActionOf({ task, view }: Pick<TaskScene, 'task' | 'view'>): WorkTask['pending'] {
  return view.approvalPending ? task.pending : null;
}
