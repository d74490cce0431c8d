// Placeholder of the chat screen: the final props, and for now the page frame with the
// conversation list and a note. The chat screen replaces this module.
import type { ReactNode } from 'react';
import type { ConversationSummary, ModelRecord } from '../app/api-types';
import { usePlatform } from '../app/providers';
import { PageFrame } from '../app/root/PageFrame';
import type { AppShell, AppUser } from '../app/root/shell';
import type { ChatMessage } from '../chat/types';

export type ChatMode = 'chat' | 'work' | 'help';

export interface SidebarHeaderArgs {
  collapsed: boolean;
  toggle(): void;
  mode: ChatMode;
  work: boolean;
  onMode(mode: ChatMode): void;
}

export interface ChatScreenProps {
  initialMode?: ChatMode;
  user: AppUser;
  models: ModelRecord[];
  conversations: ConversationSummary[];
  visionEnabled?: boolean;
  initialConversation?: ConversationSummary;
  initialMessages?: ChatMessage[];
  onSignOut(): void;
  onOpenSettings(section?: string): void;
  onExportDocument(format: string, title: string, markdown: string): Promise<void>;
  renderSidebarHeader?(args: SidebarHeaderArgs): ReactNode;
  renderHeader?(header: ReactNode): ReactNode;
  sugestoesNumaLinha?: boolean;
}

export function ChatScreen({ user, conversations, initialConversation, onSignOut }: ChatScreenProps) {
  const platform = usePlatform();
  const shell: AppShell = {
    activePath: (platform.pathname ?? '/chat').split('#')[0],
    user,
    onNavigate: platform.navigate,
    onSignOut,
    conversas: conversations,
  };
  return (
    <PageFrame shell={shell} title={initialConversation?.title || 'Chat'}>
      <p className="text-muted-foreground">O ecrã de conversa ainda não está disponível nesta versão.</p>
    </PageFrame>
  );
}
