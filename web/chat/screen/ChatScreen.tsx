import { useEffect, useRef, type ReactNode } from 'react';
import type { ConversationSummary, ModelRecord } from '../../app/api-types';
import type { ChatMessage } from '../../app/message-types';
import { autoModelId } from '../../app/model-ids';
import { useTransport } from '../../app/providers';
import { setFieldValue } from '../../app/ui/set-field-value';
import { useHeightVar } from '../../app/ui/use-height-var';
import { usePressFeedback } from '../../app/ui/use-press-feedback';
import { whenIdle } from '../../app/ui/when-idle';
import { useModelWarmup } from '../models-warmup';
import { useComposerFill, WorkTasksPanel, type ChatMode } from '../work-seam';
import { ConversationHeader } from './ConversationHeader';
import { ConversationThread } from './ConversationThread';
import { OpeningSkeleton } from './OpeningSkeleton';
import { ScreenComposer } from './ScreenComposer';
import { ScreenOverlays, useOverlays } from './ScreenOverlays';
import { ScreenSidebar, type SidebarHeaderArgs } from './ScreenSidebar';
import { useChatModes } from './use-chat-modes';
import { useModelSelection } from './use-model-selection';
import { useOpenConversation } from './use-open-conversation';
import { useScreenConversation } from './use-screen-conversation';
import { useScreenKeys } from './use-screen-keys';
import { useScreenState } from './use-screen-state';
import { useScreenWork } from './use-screen-work';
import { useWelcome, Welcome } from './Welcome';

export type { ChatMode };
export type { SidebarHeaderArgs } from './ScreenSidebar';
export { supportEmail } from './Welcome';

export interface ChatScreenProps {
  initialMode?: ChatMode;
  user: { name?: string | null; email: string };
  models: ModelRecord[];
  conversations: ConversationSummary[];
  visionEnabled?: boolean;
  initialConversation?: ConversationSummary;
  initialMessages?: ChatMessage[];
  onSignOut(): void;
  onOpenSettings(section?: string): void;
  onExportDocument(format: string, title: string, markdown: string): Promise<void> | void;
  renderSidebarHeader?(args: SidebarHeaderArgs): ReactNode;
  renderHeader?(header: ReactNode): ReactNode;
  sugestoesNumaLinha?: boolean;
}

// The chat page: sidebar, header, the open conversation or a welcome, the composer and the
// overlays opened from them.
export function ChatScreen({
  initialMode = 'chat',
  user,
  models,
  conversations,
  visionEnabled = false,
  initialConversation,
  initialMessages,
  onSignOut,
  onOpenSettings,
  onExportDocument,
  renderSidebarHeader,
  renderHeader,
  sugestoesNumaLinha = false,
}: ChatScreenProps) {
  const transport = useTransport();
  const modes = useChatModes(initialMode);
  const { setMode } = modes;
  const overlays = useOverlays();
  const composerField = useRef<HTMLTextAreaElement | null>(null);

  // The conversation this screen has opened into the store (shared by the two hooks below).
  const opened = useRef<string | null | undefined>(undefined);
  const { currentId, busy, empty, opening } = useScreenState(initialConversation, opened);

  const { startNew, startPlainChat, list, chat } = useScreenConversation({ transport, conversations, currentId, modes });
  const selection = useModelSelection(models, user.email, currentId);
  const { choice, imageModelAvailable } = selection;

  const { work, mode } = useScreenWork({
    transport,
    modes,
    conversationId: currentId,
    opening,
    model: choice.model,
    refreshList: () => void list.refresh(),
  });

  const warmup = useModelWarmup({ transport, models, model: choice.model, auto: autoModelId, ativo: mode === 'chat', composerRef: composerField });
  const fill = useComposerFill();

  usePressFeedback();
  useEffect(() => whenIdle(() => void WorkTasksPanel.carregar()), []);
  useOpenConversation(initialConversation, initialMessages, chat, opened);

  useScreenKeys(
    {
      newChat: startNew,
      openSearch: () => overlays.setSearchOpen(true),
      toggleShortcuts: () => overlays.setShortcutsOpen((was) => !was),
    },
    composerField,
  );

  const [mainRef, headerRef] = useHeightVar('--vb-topo');
  const welcome = useWelcome(user.name, sugestoesNumaLinha && empty && !opening);

  const header = (
    <ConversationHeader
      headerRef={headerRef}
      conversa={!(empty && !opening)}
      currentId={currentId}
      initialConversation={initialConversation}
      list={list}
      mode={mode}
      modes={modes}
      workAvailable={work.available}
    />
  );

  const composer = (
    <ScreenComposer
      mode={mode}
      modes={modes}
      work={work}
      models={models}
      selection={selection}
      onModelChosen={warmup.aoEscolherModelo}
      chat={chat}
      busy={busy}
      conversationId={currentId}
      account={user.email}
      visionEnabled={visionEnabled}
      fill={fill}
      inputRef={composerField}
    />
  );

  return (
    <div className={overlays.canvas ? 'vb-shell vb-shell-canvas' : 'vb-shell'}>
      <ScreenSidebar
        list={list}
        currentId={currentId}
        user={user}
        mode={mode}
        setMode={setMode}
        work={work}
        overlays={overlays}
        onNewChat={startPlainChat}
        onOpenSettings={onOpenSettings}
        onSignOut={onSignOut}
        renderSidebarHeader={renderSidebarHeader}
      />
      <main ref={mainRef} className={renderHeader ? 'vb-main' : 'vb-main vb-main-vidro'}>
        {renderHeader ? renderHeader(header) : header}
        <div className="vb-chat">
          {empty && !opening ? (
            <Welcome
              welcomeRef={welcome.welcomeRef}
              mode={mode}
              greeting={welcome.greeting}
              composer={composer}
              onPickSuggestion={(prompt) => setFieldValue(composerField.current, prompt)}
              imageModelAvailable={imageModelAvailable}
              work={work}
            />
          ) : (
            <>
              {opening ? (
                <OpeningSkeleton />
              ) : (
                <ConversationThread
                  chat={chat}
                  models={models}
                  modes={modes}
                  selection={selection}
                  onExportDocument={onExportDocument}
                  onOpenCanvas={overlays.openCanvas}
                />
              )}
              {composer}
            </>
          )}
        </div>
      </main>
      <ScreenOverlays overlays={overlays} list={list} tasksAvailable={work.available} setMode={setMode} />
    </div>
  );
}
