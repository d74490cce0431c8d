// Where the chat screen meets the cloud browser-task agent. The screen reads everything about its
// task mode through this one module; the task-automation side fills it. While the service client
// has no `work` group, `available` is false and the screen shows no task mode at all.
import { useEffect, useState, type ComponentType, type ReactNode } from 'react';
import type { ApiTransport } from '../app/api-transport';
import type { Attachment } from '../app/api-types';
import { lazyComponent } from '../app/ui/lazy-component';
import type { WorkStatus } from '../work/client/work-group';

export type ChatMode = 'chat' | 'work' | 'help';
export type ApprovalMode = 'manual' | 'automatico';

export interface WorkFlags {
  sessions: boolean;
  approvalMode: ApprovalMode;
  semSite: boolean;
  anexos: boolean;
}

export interface WorkSession {
  conversationId: string;
  sessionId: string;
  modo: ApprovalMode;
  ativa: boolean;
  pergunta: boolean;
}

export interface WorkProcessor {
  model: string;
  base: string;
  providers: string[];
}

export interface ChatWorkOptions {
  transport: ApiTransport;
  mode: ChatMode;
  setMode(mode: ChatMode): void;
  conversationId: string | null;
  // The conversation is still opening; a work send waits for it.
  opening: boolean;
  model: string;
  temporary: boolean;
  setImageMode(on: boolean): void;
  setWebMode(on: boolean): void;
  refreshList(): void;
}

export interface ChatWork {
  available: boolean;
  flags: WorkFlags;
  connectedCount: number;
  session: WorkSession | null;
  processor: WorkProcessor | null;
  // The composer's send in task mode; a rejection's message is shown under the composer.
  sendWorkRequest(text: string, attachments: Attachment[]): Promise<void>;
  changeApprovalMode(mode: ApprovalMode): void;
  // The connectors group that ends the composer's attach menu, when any connector is connected.
  plusMenu: ReactNode | null;
}

const noFlags: WorkFlags = { sessions: false, approvalMode: 'manual', semSite: false, anexos: false };

export function hasWorkGroup(transport: ApiTransport): boolean {
  return 'work' in transport && !!(transport as { work?: unknown }).work;
}

// The work service's flags, once it has told them; none while it has not or cannot.
function useWorkFlags(transport: ApiTransport): WorkFlags {
  const [flags, setFlags] = useState(noFlags);
  useEffect(() => {
    const status = (transport as { work?: { status?(): Promise<WorkStatus> } }).work?.status;
    if (!status) return;
    let current = true;
    status().then(
      (reply) =>
        current && setFlags({ sessions: reply.sessions, approvalMode: reply.approvalMode, semSite: reply.semSite, anexos: reply.anexos }),
      () => {},
    );
    return () => {
      current = false;
    };
  }, [transport]);
  return flags;
}

export function useChatWork(options: ChatWorkOptions): ChatWork {
  const flags = useWorkFlags(options.transport);
  return {
    available: hasWorkGroup(options.transport),
    flags,
    connectedCount: 0,
    session: null,
    processor: null,
    sendWorkRequest: () => Promise.reject(new Error('O VeboWork não está disponível neste cliente.')),
    changeApprovalMode: () => {},
    plusMenu: null,
  };
}

// A text that something outside the composer asks it to take ({texto, n}).
export function useComposerFill(): { texto: string; n: number } | null {
  return null;
}

export const ConversationModeToggle: ComponentType<{ chatMode: ChatMode; onMode(mode: ChatMode): void }> = () => null;

export const ApprovalModePicker: ComponentType<{
  aprovacao: ApprovalMode;
  onAprovacao(mode: ApprovalMode): void;
  disabled?: boolean;
}> = () => null;

export const TaskTemplateChips: ComponentType<{ comImagens?: boolean; onEscolher?(pedido: string): void }> = () => null;

// The tasks dialog, a chunk of its own that the chat screen loads ahead of use.
export const WorkTasksPanel = lazyComponent<{
  onClose(): void;
  onOpen(conversationId: string): void;
  separadorInicial?: 'sessoes' | 'agendadas';
}>(() => import('../work/schedules/WorkTasksPanel').then((module) => module.WorkTasksPanel));
