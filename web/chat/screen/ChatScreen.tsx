import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import type { Attachment, ConversationSummary, ModelRecord } from '../../app/api-types';
import { BrandSymbol } from '../../app/brand-marks';
import { displayTitle } from '../../app/conversation-title';
import type { ChatMessage } from '../../app/message-types';
import { usePlatform, useTransport } from '../../app/providers';
import { ExitPresence } from '../../app/ui/ExitPresence';
import { setFieldValue } from '../../app/ui/set-field-value';
import { useHeightVar } from '../../app/ui/use-height-var';
import { useOneLineSuggestions } from '../../app/ui/use-one-line-suggestions';
import { usePressFeedback } from '../../app/ui/use-press-feedback';
import { whenIdle } from '../../app/ui/when-idle';
import { chatStore, useChatStore } from '../chat-store';
import { Composer } from '../composer/Composer';
import { imageModelId } from '../models';
import { useModelChoice } from '../models-choice';
import { useModelWarmup } from '../models-warmup';
import { ModelPicker } from '../pickers/ModelPicker';
import { Sidebar } from '../sidebar/Sidebar';
import { useConversationList } from '../sidebar/use-conversation-list';
import {
  ApprovalModePicker,
  ConversationModeToggle,
  TaskTemplateChips,
  useChatWork,
  useComposerFill,
  WorkTasksPanel,
  type ChatMode,
} from '../work-seam';
import { ChatHeader } from './ChatHeader';
import {
  chatModels,
  chatOptions,
  composerPlaceholder,
  effectiveReasoning,
  greetingFor,
  offeredLevels,
  replyOptions,
  verifyOptions,
  type Switches,
} from './chat-options';
import { FollowUpSuggestions, followUps } from './FollowUpSuggestions';
import {
  canvasDocFromText,
  CanvasPanel,
  ConversationOptionsMenu,
  GlobalSearch,
  GroupMemoryDialog,
  ShortcutsSheet,
  type CanvasDocument,
} from './overlays';
import { MessageList, useChat } from './thread';
import { useScreenKeys } from './use-screen-keys';
import { SuggestionChips } from './Welcome';

export type { ChatMode };

// The support address of the help welcome.
export const supportEmail = 'suporte@vebochat.pt';
const verifyPrompt =
  'Verifica a tua resposta anterior com uma pesquisa na web: confirma os factos com fontes atuais e corrige o que estiver desatualizado ou errado.';
const flashMs = 2200;

export interface SidebarHeaderArgs {
  collapsed: boolean;
  toggle(): void;
  mode: ChatMode;
  work: boolean;
  onMode(mode: ChatMode): void;
}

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

function scrollToMessage(fragment: string): void {
  requestAnimationFrame(() => {
    const element = document.getElementById(fragment);
    if (!element) return;
    element.scrollIntoView({ block: 'center' });
    element.classList.add('vb-flash');
    setTimeout(() => element.classList.remove('vb-flash'), flashMs);
  });
}

// A long thread goes into the store newest first, a slice per frame, so that opening it never
// holds the page for long; the list follows the end meanwhile. Stops when the thread is replaced.
const openingSlice = 12;

function openThread(id: string, messages: ChatMessage[], done: () => void): () => void {
  let loaded = Math.min(messages.length, openingSlice);
  chatStore.getState().setThread(id, messages.slice(messages.length - loaded));
  let timer: ReturnType<typeof setTimeout> | undefined;
  const step = () => {
    const state = chatStore.getState();
    const head = messages[messages.length - loaded];
    if (state.conversationId !== id || state.messages[0]?.id !== head?.id) return;
    if (loaded >= messages.length) {
      done();
      return;
    }
    const more = messages.slice(Math.max(0, messages.length - loaded - openingSlice), messages.length - loaded);
    loaded += more.length;
    chatStore.setState({ messages: [...more, ...state.messages] });
    timer = setTimeout(step, 16);
  };
  if (loaded < messages.length) timer = setTimeout(step, 16);
  else done();
  return () => clearTimeout(timer);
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
  const platform = usePlatform();
  const [modeState, setModeState] = useState<ChatMode>(initialMode);
  const [temporary, setTemporary] = useState(false);
  const [imageMode, setImageMode] = useState(false);
  const [webMode, setWebMode] = useState(false);
  const [canvas, setCanvas] = useState<CanvasDocument | null>(null);
  const canvasCount = useRef(0);
  const [tasksOpen, setTasksOpen] = useState(false);
  const [shortcutsOpen, setShortcutsOpen] = useState(false);
  const [searchOpen, setSearchOpen] = useState(false);
  const [hour, setHour] = useState<number | null>(null);
  const composerField = useRef<HTMLTextAreaElement | null>(null);
  const welcomeRef = useRef<HTMLDivElement>(null);

  const storeConversationId = useChatStore((s) => s.conversationId);
  // Only the count and the last message: older messages arriving do not redraw the screen.
  const hasMessages = useChatStore((s) => s.messages.length > 0);
  const lastMessage = useChatStore((s) => s.messages.at(-1));
  const streamingId = useChatStore((s) => s.streamingId);
  const pending = useChatStore((s) => s.pending);
  const stopping = useChatStore((s) => s.stopping);
  const storeError = useChatStore((s) => s.error);
  const devolvida = useChatStore((s) => s.devolvida);
  const limparDevolvida = useChatStore((s) => s.limparDevolvida);

  const currentId = storeConversationId ?? initialConversation?.id ?? null;
  const busy = streamingId !== null || pending;
  const empty = !hasMessages && !busy && storeError === null;
  const opening = !!initialConversation && storeConversationId === null;

  // Each change of the route's mode sets the mode.
  useEffect(() => setModeState(initialMode), [initialMode]);
  useEffect(() => setHour(new Date().getHours()), []);

  const startNew = useCallback(() => {
    chatStore.getState().reset();
    platform.navigate('/chat');
  }, [platform]);

  const list = useConversationList({ transport, conversations, currentId, onCurrentGone: startNew });

  const chat = useChat({ onConversationCreated: () => void list.refresh(), onTitulo: list.onTitulo });

  const setMode = useCallback((next: ChatMode) => {
    setModeState(next);
    if (next === 'work') setImageMode(false);
  }, []);

  const allowedModels = useMemo(() => ['auto', ...chatModels(models).map((model) => model.spec)], [models]);
  const [choice, setChoice] = useModelChoice(user.email, currentId, allowedModels, { model: 'auto', reasoning: 'off' });
  const levels = useMemo(() => offeredLevels(models, choice.model), [models, choice.model]);
  const reasoning = effectiveReasoning(models, choice.model, choice.reasoning);
  const imageModelAvailable = models.some((model) => model.spec === imageModelId);

  const work = useChatWork({
    transport,
    mode: modeState,
    setMode,
    conversationId: currentId,
    opening,
    model: choice.model,
    temporary,
    setImageMode,
    setWebMode,
    refreshList: () => void list.refresh(),
  });
  // No task mode without the service's task group.
  const mode: ChatMode = modeState === 'work' && !work.available ? 'chat' : modeState;

  const warmup = useModelWarmup({ transport, models, model: choice.model, auto: 'auto', ativo: mode === 'chat', composerRef: composerField });
  const fill = useComposerFill();

  usePressFeedback();
  useEffect(() => whenIdle(() => void WorkTasksPanel.carregar()), []);

  // Opening a conversation: its thread, a reply still being written, and a linked message.
  useEffect(() => {
    if (!initialConversation) {
      chatStore.getState().reset();
      return;
    }
    const fragment = platform.pathname?.split('#')[1];
    const stop = openThread(initialConversation.id, initialMessages ?? [], () => {
      if (fragment?.startsWith('msg-')) scrollToMessage(fragment);
    });
    if (initialMessages) void chat.resumeIfStreaming(initialMessages);
    return stop;
    // The thread is replaced only when another conversation (or its loaded messages) arrives.
  }, [initialConversation?.id, initialMessages]);

  const switches: Switches = { imageMode, imageModelAvailable, webMode, temporary };
  const chosenModel = models.find((model) => model.spec === choice.model);
  const supportsVision =
    (mode === 'work' && work.flags.anexos) || visionEnabled || (choice.model !== 'auto' && chosenModel?.vision === true);

  const send = (text: string, attachments: Attachment[]) => {
    if (mode === 'work') return work.sendWorkRequest(text, attachments);
    void chat.send(text, chatOptions(choice.model, reasoning, switches, attachments));
  };
  const sendPlain = (text: string) => void chat.send(text, chatOptions(choice.model, reasoning, switches));

  const newChatFromSidebar = () => {
    setMode('chat');
    setTemporary(false);
    startNew();
  };

  useScreenKeys(
    {
      newChat: startNew,
      openSearch: () => setSearchOpen(true),
      toggleShortcuts: () => setShortcutsOpen((was) => !was),
    },
    composerField,
  );

  // The header's title and group.
  const entry = currentId ? list.list.find((conversation) => conversation.id === currentId) : undefined;
  const rawTitle = entry?.title ?? (initialConversation?.id === currentId ? initialConversation?.title : undefined);
  const title = currentId ? displayTitle(rawTitle) : null;
  const group = entry?.groupId ? list.groups.find((g) => g.id === entry.groupId) : undefined;

  useEffect(() => {
    document.title = title ? `${title} — VeboChat` : 'VeboChat';
  }, [title]);
  useEffect(() => () => void (document.title = 'VeboChat'), []);

  const [mainRef, headerRef] = useHeightVar('--vb-topo');
  useOneLineSuggestions(welcomeRef, sugestoesNumaLinha && empty && !opening);

  const header = (
    <ChatHeader
      headerRef={headerRef}
      conversa={!(empty && !opening)}
      title={title}
      animarTitulo={!!currentId && list.animatedTitle === currentId}
      groupName={group?.name ?? null}
      temporary={temporary}
      onRename={(next) => currentId && list.handlers.onRename(currentId, next)}
      centre={work.available ? <ConversationModeToggle chatMode={mode} onMode={setMode} /> : null}
      onTemporaryChange={!currentId && mode === 'chat' ? setTemporary : undefined}
      options={
        currentId ? (
          <ConversationOptionsMenu
            conversationId={currentId}
            podePartilhar={!temporary}
            groups={list.groups}
            onArchive={() => list.handlers.onArchive(currentId)}
            onDelete={() => list.handlers.onDelete(currentId)}
            onMoveToGroup={(groupId) => list.handlers.onMoveToGroup(currentId, groupId)}
          />
        ) : null
      }
    />
  );

  const composer = (
    <Composer
      onSend={send}
      onStop={() => void chat.stop()}
      streaming={busy}
      stopping={stopping}
      conversationId={currentId ?? undefined}
      supportsVision={supportsVision}
      placeholder={composerPlaceholder(mode, {
        session: work.session,
        semSite: work.flags.semSite,
        connectedCount: work.connectedCount,
      })}
      inputRef={composerField}
      draftKey={currentId ?? 'nova'}
      imageMode={imageMode && imageModelAvailable}
      onImageModeChange={mode !== 'work' && imageModelAvailable ? setImageMode : undefined}
      webMode={webMode}
      onWebModeChange={mode === 'chat' ? setWebMode : undefined}
      plusMenu={mode === 'work' && work.connectedCount > 0 ? work.plusMenu : undefined}
      preencher={fill}
      devolvida={devolvida}
      onDevolvida={limparDevolvida}
      modelPicker={
        <>
          <ModelPicker
            models={models}
            value={choice.model}
            autoOption
            onChange={(spec) => {
              setChoice({ model: spec, reasoning: 'off' });
              warmup.aoEscolherModelo(spec);
            }}
            raciocinio={
              mode === 'work'
                ? undefined
                : { modes: levels, value: reasoning, onChange: (level) => setChoice({ reasoning: level as typeof choice.reasoning }) }
            }
          />
          {mode === 'work' && work.flags.sessions && (
            <ApprovalModePicker aprovacao={work.flags.approvalMode} onAprovacao={work.changeApprovalMode} />
          )}
        </>
      }
    />
  );

  // The message list is memoised: hand it handlers that stay the same and read the latest state.
  const current = { chat, reply: replyOptions(choice.model, reasoning), switches, choice: choice.model, reasoning, onExportDocument };
  const latest = useRef(current);
  latest.current = current;
  const threadHandlers = useMemo(
    () => ({
      onEdit: (message: ChatMessage, text: string) => void latest.current.chat.edit(message, text, latest.current.reply),
      onRegenerate: (id: string) => void latest.current.chat.regenerate(id, latest.current.reply),
      onResponderJa: (spec: string) => {
        const streaming = chatStore.getState().streamingId;
        if (streaming) void latest.current.chat.regenerate(streaming, { model: spec });
      },
      onSwitchBranch: (id: string) => void latest.current.chat.switchBranch(id),
      onOpenCanvas: (text: string, canvasTitle: string) => {
        canvasCount.current += 1;
        setCanvas(canvasDocFromText(canvasCount.current, text, canvasTitle));
      },
      onFeedback: (body: Record<string, unknown>) => transport.feedback(body),
      onExportDoc: (format: string, docTitle: string, markdown: string) =>
        void latest.current.onExportDocument(format, docTitle, markdown),
      onVerify: () => {
        const { chat: actions, choice: model, reasoning: level, switches: now } = latest.current;
        void actions.send(verifyPrompt, verifyOptions(model, level, now));
      },
      onEnviar: (text: string) => {
        const { chat: actions, choice: model, reasoning: level, switches: now } = latest.current;
        void actions.send(text, chatOptions(model, level, now));
      },
    }),
    [transport],
  );
  const suggestions = opening ? [] : followUps(lastMessage, busy);
  const modelLabels = useMemo(() => Object.fromEntries(models.map((model) => [model.spec, model.label])), [models]);

  return (
    <div className={canvas ? 'vb-shell vb-shell-canvas' : 'vb-shell'}>
      <Sidebar
        conversations={list.shown}
        groups={list.groups}
        activeId={currentId}
        tituloAnimado={list.animatedTitle}
        user={user}
        renderHeader={
          renderSidebarHeader
            ? (args) => renderSidebarHeader({ ...args, mode, work: work.available, onMode: setMode })
            : undefined
        }
        searchOpen={list.searchOpen}
        onOpenGlobalSearch={() => setSearchOpen(true)}
        showArchived={list.showArchived}
        onNewChat={newChatFromSidebar}
        onOpenWorkTasks={work.available && work.flags.sessions ? () => setTasksOpen(true) : undefined}
        onOpenSettings={onOpenSettings}
        onSignOut={onSignOut}
        hasMore={list.hasMore}
        loadingMore={list.loadingMore}
        handlers={list.handlers}
      />
      <main ref={mainRef} className={renderHeader ? 'vb-main' : 'vb-main vb-main-vidro'}>
        {renderHeader ? renderHeader(header) : header}
        <div className="vb-chat">
          {empty && !opening ? (
            <div ref={welcomeRef} className="vb-welcome" data-modo={mode}>
              <BrandSymbol size={56} />
              <h1 className="vb-welcome-title">{mode === 'help' ? 'Como podemos ajudar?' : greetingFor(user.name, hour)}</h1>
              <p className="vb-welcome-sub">
                {mode === 'work'
                  ? 'Pede aqui. Acompanha e aprova na conversa.'
                  : mode === 'help'
                    ? 'Pergunta à Vebo sobre a app ou fala com a nossa equipa.'
                    : 'O que vamos criar hoje?'}
              </p>
              {mode === 'help' && (
                <a className="vb-help" href={`mailto:${supportEmail}`}>
                  Contactar a equipa por email ↗
                </a>
              )}
              {composer}
              {mode === 'chat' && <SuggestionChips onPick={(prompt) => setFieldValue(composerField.current, prompt)} />}
              {mode === 'work' && (
                <>
                  <TaskTemplateChips comImagens={imageModelAvailable} />
                  <details className="vb-aviso-work">
                    <summary>Corre na cloud, com confirmações antes de agir</summary>
                    <p>
                      {work.flags.semSite ? 'Pesquisa, documentos, ficheiros e um browser na cloud.' : 'Um browser na cloud.'}{' '}
                      {work.processor
                        ? `As páginas são enviadas a ${work.processor.model} (${work.processor.base}) · fornecedores: ${work.processor.providers.join(', ')}. `
                        : 'As páginas são enviadas ao modelo. '}
                      Não tem acesso às contas ou ficheiros do teu PC.
                    </p>
                  </details>
                </>
              )}
            </div>
          ) : (
            <>
              {opening ? (
                <div className="vb-thread" aria-busy="true">
                  <span className="vb-sr-only" role="status">
                    A abrir a conversa…
                  </span>
                  <div className="vb-esqueleto is-pedido" />
                  <div className="vb-esqueleto" />
                  <div className="vb-esqueleto" />
                  <div className="vb-esqueleto is-curto" />
                </div>
              ) : (
                <MessageList {...threadHandlers} modelLabels={modelLabels} />
              )}
              {!opening && <FollowUpSuggestions suggestions={suggestions} onPick={sendPlain} />}
              {composer}
            </>
          )}
        </div>
      </main>
      <ExitPresence>{canvas && <CanvasPanel doc={canvas} onChange={setCanvas} onClose={() => setCanvas(null)} />}</ExitPresence>
      <ExitPresence>
        {work.available && tasksOpen && (
          <WorkTasksPanel
            onClose={() => setTasksOpen(false)}
            onOpen={(conversationId) => {
              setTasksOpen(false);
              setMode('work');
              platform.navigate(`/chat/${conversationId}`);
            }}
          />
        )}
      </ExitPresence>
      <ExitPresence>{shortcutsOpen && <ShortcutsSheet onClose={() => setShortcutsOpen(false)} />}</ExitPresence>
      <ExitPresence>
        {searchOpen && (
          <GlobalSearch
            inicial={list.search}
            onClose={() => setSearchOpen(false)}
            onOpen={(conversationId, messageId) => {
              setSearchOpen(false);
              platform.navigate(messageId ? `/chat/${conversationId}#msg-${messageId}` : `/chat/${conversationId}`);
            }}
          />
        )}
      </ExitPresence>
      <ExitPresence>
        {list.editingGroup && (
          <GroupMemoryDialog group={list.editingGroup} onClose={list.closeGroupMemory} onSave={list.saveGroupMemory} />
        )}
      </ExitPresence>
    </div>
  );
}
