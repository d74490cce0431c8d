// The screen of one coding session: its folder, the agent's thread, the approvals, the changes
// with their undo, and the session's mirror that the phone follows.
import { ArrowDown, FolderOpen, Globe, SquarePen } from 'lucide-react';
import { useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import type { ModelClientOptions } from '../../agent/model-client';
import { ModelClient } from '../../agent/model-client';
import type { TurnModel } from '../../agent/types';
import { AppRail } from '../../app/frame/AppRail';
import { portalsActive, ToolbarPortal } from '../../app/frame/chrome-slots';
import type { AppShell, AppUser } from '../../app/frame/shell';
import { toast } from '../../app/ui/toast';
import type { Mirror, SessionMirrorOptions } from '../mirror/session-mirror';
import { codeNative } from '../native';
import { emptyGrants } from '../permissions/decide';
import { readCodePreferences, type CodeBrand, type CodeEffort } from '../preferences';
import { confinePath, errorText } from '../tools/paths';
import { forgetProject, pickProject, revertChange } from '../tools/projects';
import { readBranch } from './branch';
import { isFolderBusy } from './folder-lock';
import { readRecentFolders, removeRecentFolder, touchRecentFolder, type RecentFolder } from './recents';
import { sessionKey, type SavedSession } from './saved-session';
import { loadSavedSession } from './session-store';
import type { ChangeItem, ThreadItem } from './thread-items';
import { useApprovalQueue } from './use-approval-queue';
import { useAutosave } from './use-autosave';
import { useRemoteCommands } from './use-remote-commands';
import { useTaskRunner, type AgentsPerRequest } from './use-task-runner';
import { addAppNote, useThread } from './use-thread';
import { useWorkspaceMirror } from './use-workspace-mirror';
import { CodeApprovalCard } from './views/CodeApprovalCard';
import { ProjectSidebar, type SessionEntry } from './views/ProjectSidebar';
import { ReviewPanel } from './views/ReviewPanel';
import { Thread } from './views/Thread';
import { WorkspaceComposer } from './views/WorkspaceComposer';
import { WorkspaceHome } from './views/WorkspaceHome';
import { WorkspaceToolbar } from './views/WorkspaceToolbar';

export interface RegistrationStatus {
  online: boolean;
  error: string | null;
}

// What a workspace makes for itself; tests hand in fakes.
export interface WorkspaceServices {
  createModel(options: ModelClientOptions): TurnModel;
  createMirror?(options: SessionMirrorOptions): Mirror;
}

const realServices: WorkspaceServices = { createModel: (options) => new ModelClient(options) };

export const busyFolderText = 'Outra sessão está a trabalhar nesta pasta. O teu rascunho fica guardado; envia-o quando terminar.';
export const pickFailedText = 'Não foi possível abrir a pasta. Tenta novamente na aplicação desktop.';
export const saveRefusedText = 'Não foi possível guardar esta sessão neste computador: o espaço de armazenamento está cheio.';

export interface CodeWorkspaceProps {
  serverUrl: string;
  token: string;
  user: AppUser;
  shell: AppShell;
  onUnauthorized(): void;
  account: string;
  computerId: string | null;
  session: SessionEntry | null;
  sessions: readonly SessionEntry[];
  registration: RegistrationStatus | null;
  onOpenProject(folder: string, forceNew: boolean): void;
  onSelectSession(session: SessionEntry): void;
  onSessionReady?(sessionId: string, remoteId: string): void;
  onSessionTitle?(sessionId: string, title: string): void;
  // The local browser-task panel, which the root supplies; without it there is no "VeboWork".
  renderLocalWork?: (close: () => void) => ReactNode;
  services?: WorkspaceServices;
}

function useNow(periodMs: number): number {
  const [now, setNow] = useState(Date.now);
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), periodMs);
    return () => clearInterval(timer);
  }, [periodMs]);
  return now;
}

// A session's saved record is read before its screen is made, so the screen starts from it.
export function CodeWorkspace(props: CodeWorkspaceProps) {
  const key = props.session ? sessionKey(props.account, props.session.id) : null;
  const [loaded, setLoaded] = useState<{ key: string | null; saved: SavedSession | null }>(() => ({ key: null, saved: null }));
  useEffect(() => {
    if (key === null) return;
    let live = true;
    void loadSavedSession(key).then((saved) => live && setLoaded({ key, saved }));
    return () => {
      live = false;
    };
  }, [key]);
  if (key !== loaded.key) return <div className="vb-app-frame vb-code-frame" aria-busy="true" />;
  return <WorkspaceScreen {...props} storageKey={key} saved={loaded.saved} />;
}

function WorkspaceScreen(props: CodeWorkspaceProps & { storageKey: string | null; saved: SavedSession | null }) {
  const { session, account, token, storageKey: key, saved } = props;
  const services = props.services ?? realServices;
  const folder = session?.cwd ?? null;
  const thread = useThread(saved);
  const [initial] = useState(readCodePreferences);
  const [brand, setBrand] = useState<CodeBrand>(initial.brand);
  const [effort, setEffort] = useState<CodeEffort>(initial.effort);
  const [agents, setAgents] = useState<AgentsPerRequest>('2');
  const [acceptEdits, setAcceptEdits] = useState(false);
  const acceptEditsRef = useRef(acceptEdits);
  acceptEditsRef.current = acceptEdits;
  const [grants] = useState(emptyGrants);
  const [draft, setDraft] = useState('');
  const [branch, setBranch] = useState<string | null>(null);
  const [environmentReady, setEnvironmentReady] = useState(true);
  const [reviewOpen, setReviewOpen] = useState(false);
  const [selectedChange, setSelectedChange] = useState<string | null>(null);
  const [localWorkOpen, setLocalWorkOpen] = useState(false);
  const [recents, setRecents] = useState<RecentFolder[]>(readRecentFolders);
  const [following, setFollowing] = useState(true);
  const followingRef = useRef(following);
  followingRef.current = following;
  const scroller = useRef<HTMLDivElement>(null);
  const input = useRef<HTMLTextAreaElement>(null);
  const now = useNow(60_000);
  // Only the workspace in front draws the rail: hidden ones keep their work, not a second
  // account menu and navigation in the page.
  const shown = useContext(portalsActive);

  const mirror = useWorkspaceMirror({
    folder,
    serverUrl: props.serverUrl,
    token,
    account,
    computerId: props.computerId,
    session,
    brand,
    effort,
    savedItems: saved?.items ?? [],
    onUnauthorized: props.onUnauthorized,
    onSessionReady: props.onSessionReady,
    createMirror: services.createMirror,
  });

  const approvals = useApprovalQueue({
    mode: () => (acceptEditsRef.current ? 'acceptEdits' : 'default'),
    grants,
    report: mirror.push,
    onAsk: () => setReviewOpen(true),
  });

  const resumeFollowing = useCallback(() => setFollowing(true), []);
  const runner = useTaskRunner(
    {
      folder,
      serverUrl: props.serverUrl,
      token,
      brand,
      effort,
      agents,
      onTitle: session && props.onSessionTitle ? (title) => props.onSessionTitle?.(session.id, title) : undefined,
      onUnauthorized: props.onUnauthorized,
      ensureMirror: mirror.ensure,
      push: mirror.push,
      createModel: services.createModel,
    },
    thread,
    approvals,
    resumeFollowing,
  );
  const { running } = runner;
  const asking = approvals.pending !== null;
  const busy = running || asking;

  const autosave = useAutosave(key, thread, () => toast.error(saveRefusedText));

  useEffect(() => {
    codeNative.environment().then(
      (ready) => setEnvironmentReady(ready !== false),
      () => {},
    );
  }, []);

  useEffect(() => {
    if (!folder) return;
    setRecents(touchRecentFolder(folder));
    setBranch(null);
    let live = true;
    void readBranch(folder).then((name) => live && setBranch(name));
    return () => {
      live = false;
    };
  }, [session?.id, folder]);

  useRemoteCommands({
    mirror: () => mirror.mirrorRef.current,
    polled: mirror.polled,
    canSendNow: () => !runner.runningRef.current && !(folder && isFolderBusy(folder)),
    pending: () => approvals.pendingRef.current,
    answer: approvals.answer,
    stop: runner.stop,
    setBrand,
    setEffort,
    send: (text) => void runner.send(text),
  });

  // A waiting question is refused and a running task stopped when the workspace goes.
  const stopRef = useRef(runner.stop);
  stopRef.current = runner.stop;
  useEffect(() => () => stopRef.current(), []);

  // Follows the thread's end while the user has not scrolled away from it.
  const toEnd = useCallback(() => {
    const box = scroller.current;
    if (followingRef.current && box) box.scrollTop = box.scrollHeight;
  }, []);
  useEffect(toEnd, [thread.items, approvals.pending, following, toEnd]);
  // Older entries joining above the shown ones move the end: it is found again in the next
  // frame's own layout, not in a layout forced inside every commit.
  const endFrame = useRef(0);
  const toEndNextFrame = useCallback(() => {
    cancelAnimationFrame(endFrame.current);
    endFrame.current = requestAnimationFrame(toEnd);
  }, [toEnd]);

  const sendDraft = () => {
    const text = draft.trim();
    if (text === '' || running) return;
    if (folder && isFolderBusy(folder)) {
      thread.add({ kind: 'error', text: busyFolderText });
      return;
    }
    setDraft('');
    void runner.send(text);
  };

  const openFolder = (path: string, forceNew = false) => {
    setRecents(touchRecentFolder(path));
    props.onOpenProject(path, forceNew);
  };

  const pick = async () => {
    try {
      const chosen = await pickProject(folder ?? undefined);
      if (chosen) openFolder(chosen);
    } catch {
      thread.add({ kind: 'error', text: pickFailedText });
    }
  };

  // Changes whose undo is under way: a second press meanwhile does nothing.
  const undoing = useRef(new Set<string>());
  const undo = async (id: string) => {
    if (running || undoing.current.has(id)) return;
    const change = thread.itemsRef.current.find((item): item is ChangeItem => item.kind === 'mudanca' && item.id === id);
    if (!change || change.revertida || !folder) return;
    undoing.current.add(id);
    try {
      await revertChange(folder, confinePath(folder, change.caminho), change.antes, change.depois);
      addAppNote(thread.messages.current, `a pessoa desfez a tua alteração a ${change.caminho} (o ficheiro voltou ao que estava antes dela).`);
      const undone: ChangeItem = { ...change, revertida: true };
      const marked = (items: ThreadItem[]) => items.map((item) => (item === change ? undone : item));
      // Stored before the row shows it: once it reads "Desfeita", the session read back after a
      // restart has it undone too, and offers no second undo.
      await autosave.storeFirst(marked(thread.itemsRef.current)).catch(() => {});
      thread.update(marked);
    } catch (error) {
      thread.add({ kind: 'error', text: `Não deu para desfazer ${change.caminho}: ${errorText(error)}` });
    } finally {
      undoing.current.delete(id);
    }
  };

  // Stable, so that the thread's rows do not render again with every change of the screen.
  const undoRef = useRef(undo);
  undoRef.current = undo;
  const onUndo = useCallback((id: string) => void undoRef.current(id), []);

  const answer = (approved: boolean, always = false) => {
    const question = approvals.pendingRef.current;
    if (question) approvals.answer(question.id, approved, always);
  };

  const changes = useMemo(() => thread.items.filter((item): item is ChangeItem => item.kind === 'mudanca'), [thread.items]);
  const threadEmpty = thread.items.length === 0;
  const registration = props.registration;

  const frameActions = (
    <>
      <button
        type="button"
        className="vb-nav-item"
        title={folder ? 'Nova sessão neste projeto' : 'Escolher a pasta da nova sessão'}
        onClick={() => (folder ? props.onOpenProject(folder, true) : void pick())}
      >
        <SquarePen size={14} aria-hidden="true" />
        <span className="vb-nav-label">Nova sessão</span>
      </button>
      <button type="button" className="vb-nav-item" title="Abrir outra pasta" disabled={busy} onClick={() => void pick()}>
        <FolderOpen size={14} aria-hidden="true" />
        <span className="vb-nav-label">Abrir projeto</span>
      </button>
      {props.renderLocalWork ? (
        <button type="button" className="vb-nav-item" title="VeboWork num browser deste computador" onClick={() => setLocalWorkOpen(true)}>
          <Globe size={14} aria-hidden="true" />
          <span className="vb-nav-label">VeboWork</span>
        </button>
      ) : null}
    </>
  );

  return (
    <div className="vb-app-frame vb-code-frame">
      {shown ? (
        <AppRail shell={props.shell} actions={frameActions}>
          <ProjectSidebar
            recents={recents}
            sessions={props.sessions}
            now={now}
            activeSessionId={session?.id ?? null}
            busy={busy}
            onOpenFolder={(path) => openFolder(path)}
            onNewSession={(path) => props.onOpenProject(path, true)}
            onShowSession={props.onSelectSession}
            onForgetFolder={(path) => {
              setRecents(removeRecentFolder(path));
              if (!isFolderBusy(path)) void forgetProject(path);
            }}
          />
          {registration ? (
            <p
              className="vb-code-registration"
              title={registration.error ? `${registration.error} A tentar ligar novamente…` : 'Mantém a app aberta para criar sessões pelo telemóvel.'}
            >
              {registration.online ? 'Telemóvel ligado' : registration.error ? 'Telemóvel indisponível' : 'A ligar ao telemóvel…'}
            </p>
          ) : null}
        </AppRail>
      ) : null}
      <main className="vb-app-main vb-code-main">
        <ToolbarPortal>
          <WorkspaceToolbar
            folder={folder}
            branch={branch}
            phoneOnline={mirror.online}
            threadEmpty={threadEmpty}
            confirmNew={!session}
            busy={busy}
            asking={asking}
            changes={changes.length}
            reviewOpen={reviewOpen}
            onNew={() => (folder ? props.onOpenProject(folder, true) : thread.reset())}
            onReview={() => setReviewOpen(!reviewOpen)}
          />
        </ToolbarPortal>
        <div className="vb-code-body">
          <div className="vb-code-column">
            <div
              ref={scroller}
              className="vb-code-scroll"
              onScroll={(event) => {
                const box = event.currentTarget;
                setFollowing(box.scrollHeight - box.scrollTop - box.clientHeight <= 80);
              }}
            >
              {environmentReady ? null : (
                <div className="vb-code-setup" role="note">
                  <h2>Prepara o Vebo Code</h2>
                  <p>Instala o Git e volta a abrir a app para trabalhar com projetos. O Chat já está disponível.</p>
                </div>
              )}
              {threadEmpty ? (
                <WorkspaceHome
                  userName={props.user.name}
                  folder={folder}
                  onPick={() => void pick()}
                  onStarter={(text) => {
                    setDraft(text);
                    input.current?.focus();
                  }}
                />
              ) : (
                <Thread items={thread.items} busy={busy} onUndo={onUndo} agentStops={runner.agentStops} onGrown={toEndNextFrame} />
              )}
              {approvals.pending ? (
                <CodeApprovalCard question={approvals.pending} reviewOpen={reviewOpen} onReview={() => setReviewOpen(true)} onAnswer={answer} />
              ) : running ? (
                <p className="vb-code-working" role="status">
                  A trabalhar no projeto…
                </p>
              ) : null}
            </div>
            {following ? null : (
              <button
                type="button"
                className="vb-code-to-end"
                onClick={() => {
                  setFollowing(true);
                  scroller.current?.scrollTo?.({ top: scroller.current.scrollHeight, behavior: 'smooth' });
                }}
              >
                <ArrowDown size={13} aria-hidden="true" /> Ir para o fim
              </button>
            )}
            <WorkspaceComposer
              inputRef={input}
              draft={draft}
              hasFolder={folder !== null}
              running={running}
              asking={asking}
              acceptEdits={acceptEdits}
              agents={agents}
              brand={brand}
              effort={effort}
              onDraft={setDraft}
              onSend={sendDraft}
              onStop={runner.stop}
              onAcceptEdits={setAcceptEdits}
              onAgents={setAgents}
              onBrand={setBrand}
              onEffort={setEffort}
            />
          </div>
          {reviewOpen ? (
            <ReviewPanel
              question={approvals.pending}
              changes={changes}
              selectedId={selectedChange}
              busy={busy}
              folder={folder}
              branch={branch}
              phoneOnline={mirror.online}
              onSelect={setSelectedChange}
              onUndo={onUndo}
              onAnswer={answer}
              onClose={() => setReviewOpen(false)}
            />
          ) : null}
          {localWorkOpen && props.renderLocalWork ? (
            <aside className="vb-code-side-panel">{props.renderLocalWork(() => setLocalWorkOpen(false))}</aside>
          ) : null}
        </div>
      </main>
    </div>
  );
}
