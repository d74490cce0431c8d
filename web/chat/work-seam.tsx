// Where the chat meets the cloud browser-task agent. The chat reads everything about its Work mode
// and the task views in its thread through this one module; the pieces themselves live with the
// work feature, which writes the chat's thread only through the port handed over here. While the
// service client has no `work` group, `available` is false and the screen shows no Work mode.
import { usePlatform } from '../app/providers';
import { lazyComponent } from '../app/ui/lazy-component';
import { useComposerWork } from '../work/chat/composer-work-store';
import { useChatWork as useWorkMode, type ChatWork, type ChatWorkOptions as WorkModeOptions } from '../work/chat/use-chat-work';
import { TaskView as WorkTaskView, type TaskViewProps } from '../work/task/TaskView';
import { chatThreadPort } from './thread-port';

export type { ChatMode, ApprovalMode } from '../work/chat/work-types';
export type { ComposerWorkSession as WorkSession } from '../work/chat/composer-work-store';
export type { PageProcessor as WorkProcessor } from '../work/client/work-group';
export type { WorkFlags } from '../work/chat/send-work-request';
export type { ChatWork };
export { hasWorkGroup } from '../work/chat/use-chat-work';
export { ConversationModeToggle } from '../work/chat/ConversationModeToggle';
export { ApprovalModePicker } from '../work/chat/ApprovalModePicker';
export { TaskTemplateChips } from '../work/chat/TaskTemplateChips';

export type ChatWorkOptions = Omit<WorkModeOptions, 'replaceUrl' | 'thread'>;

export function useChatWork(options: ChatWorkOptions): ChatWork {
  const platform = usePlatform();
  return useWorkMode({ ...options, replaceUrl: platform.replaceUrl, thread: chatThreadPort });
}

// A cloud task, shown in place of the reply that carries it.
export function TaskView(props: Omit<TaskViewProps, 'thread'>) {
  return <WorkTaskView {...props} thread={chatThreadPort} />;
}

// A text that something outside the composer asks it to take ({texto, n}).
export function useComposerFill(): { texto: string; n: number } | null {
  return useComposerWork((s) => s.paraOComposer);
}

// The tasks dialog, a chunk of its own that the chat screen loads ahead of use.
export const WorkTasksPanel = lazyComponent<{
  onClose(): void;
  onOpen(conversationId: string): void;
  separadorInicial?: 'sessoes' | 'agendadas';
}>(() => import('../work/schedules/WorkTasksPanel').then((module) => module.WorkTasksPanel));
