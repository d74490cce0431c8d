// Where the chat screen meets the cloud browser-task agent. The screen reads everything about its
// Work mode through this one module; the pieces themselves live with the work feature. While the
// service client has no `work` group, `available` is false and the screen shows no Work mode.
import { usePlatform } from '../app/providers';
import { lazyComponent } from '../app/ui/lazy-component';
import { useComposerWork } from '../work/chat/composer-work-store';
import { useChatWork as useWorkMode, type ChatWork, type ChatWorkOptions as WorkModeOptions } from '../work/chat/use-chat-work';

export type { ChatMode, ApprovalMode } from '../work/chat/work-types';
export type { ComposerWorkSession as WorkSession } from '../work/chat/composer-work-store';
export type { PageProcessor as WorkProcessor } from '../work/client/work-group';
export type { WorkFlags } from '../work/chat/send-work-request';
export type { ChatWork };
export { hasWorkGroup } from '../work/chat/use-chat-work';
export { ConversationModeToggle } from '../work/chat/ConversationModeToggle';
export { ApprovalModePicker } from '../work/chat/ApprovalModePicker';
export { TaskTemplateChips } from '../work/chat/TaskTemplateChips';

export type ChatWorkOptions = Omit<WorkModeOptions, 'replaceUrl'>;

export function useChatWork(options: ChatWorkOptions): ChatWork {
  const platform = usePlatform();
  return useWorkMode({ ...options, replaceUrl: platform.replaceUrl });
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
