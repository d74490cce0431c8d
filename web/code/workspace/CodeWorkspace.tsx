// The screen of one coding session: its folder, the agent's thread, the approvals, the changes
// with their undo, and the session's mirror that the phone follows.
import { useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import { portalsActive, ToolbarPortal } from '../../app/frame/chrome-slots';
import type { AppShell, AppUser } from '../../app/frame/shell';
import { toast } from '../../app/ui/toast';
import type { RegistrationStatus } from './computer-registration';
import { sessionKey, type SavedSession } from './saved-session';
import { loadSavedSession } from './session-store';
import type { ChangeItem } from './thread-items';
import { useAutosave } from './use-autosave';
import { useChangeUndo } from './use-change-undo';
import { useFollowEnd } from './use-follow-end';
import { useEnvironmentReady, useProjectFolder } from './use-project-folder';
import { useRequestSettings } from './use-request-settings';
import { useSidePanels } from './use-side-panels';
import { useThread } from './use-thread';
import { useWorkspaceDraft } from './use-workspace-draft';
import { realServices, useWorkspaceAgent, type WorkspaceServices } from './use-workspace-agent';
import type { SessionEntry } from './views/ProjectSidebar';
import { ReviewPanel } from './views/ReviewPanel';
import { ThreadPane, type ThreadPaneHandlers } from './views/ThreadPane';
import { WorkspaceComposer, type ComposerHandlers } from './views/WorkspaceComposer';
import { WorkspaceHome } from './views/WorkspaceHome';
import { WorkspaceRail, type RailHandlers } from './views/WorkspaceRail';
import { WorkspaceToolbar } from './views/WorkspaceToolbar';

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
  // The session's agent started or ended its work.
  onSessionRunning?(sessionId: string, running: boolean): void;
  // The local browser-task panel, which the root supplies; without it there is no "VeboWork".
  renderLocalWork?: (close: () => void) => ReactNode;
  services?: WorkspaceServices;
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
  const { session, storageKey: key, saved } = props;
  const folder = session?.cwd ?? null;
  const thread = useThread(saved);
  const settings = useRequestSettings();
  const [selectedChange, setSelectedChange] = useState<string | null>(null);
  const environmentReady = useEnvironmentReady();
  const project = useProjectFolder({ account: props.account, folder, sessionId: session?.id ?? null, onOpenProject: props.onOpenProject, onError: (text) => thread.add({ kind: 'error', text }) });
  const follow = useFollowEnd();
  // Only the workspace in front draws the rail: hidden ones keep their work, not a second
  // account menu and navigation in the page.
  const shown = useContext(portalsActive);
  const autosave = useAutosave(key, thread, () => toast.error(saveRefusedText));
  const { mirror, approvals, runner } = useWorkspaceAgent(props, {
    saved,
    services: props.services ?? realServices,
    thread,
    autosave,
    settings,
    onAsk: () => panels.show('review'),
    onStart: follow.resume,
  });
  const { running, working } = runner;
  const sessionId = session?.id ?? null;
  const { onSessionRunning } = props;
  useEffect(() => {
    if (sessionId !== null) onSessionRunning?.(sessionId, working);
  }, [sessionId, working, onSessionRunning]);
  const asking = approvals.pending !== null;
  const busy = running || asking;
  const onUndo = useChangeUndo({ folder, running, thread, autosave });
  const draft = useWorkspaceDraft({ sessionId, folder, running, thread, send: runner.send });
  const panels = useSidePanels(() => draft.input.current?.focus());
  const reviewOpen = panels.shown('review');
  useEffect(follow.toEnd, [thread.items, approvals.pending, follow.following, follow.toEnd]);
  const changes = useMemo(() => thread.items.filter((item): item is ChangeItem => item.kind === 'mudanca'), [thread.items]);

  const rail: RailHandlers = {
    onStartSession: () => (folder ? props.onOpenProject(folder, true) : void project.pick()),
    onPick: () => void project.pick(),
    onLocalWork: props.renderLocalWork ? () => panels.toggle('work') : undefined,
    onOpenFolder: (path) => project.open(path),
    onNewSession: (path) => props.onOpenProject(path, true),
    onShowSession: props.onSelectSession,
    onForgetFolder: project.forget,
  };
  const composer: ComposerHandlers = { ...settings.handlers, onDraft: draft.typed, onSend: draft.sendDraft, onStop: runner.stop };
  const pane: ThreadPaneHandlers = { onUndo, onReview: () => panels.show('review'), onAnswer: approvals.answerWaiting };
  const home = <WorkspaceHome userName={props.user.name} folder={folder} onPick={() => void project.pick()} onStarter={draft.fillIn} />;

  return (
    <div className="vb-app-frame vb-code-frame">
      {shown ? (
        <WorkspaceRail
          account={props.account}
          shell={props.shell}
          folder={folder}
          busy={busy}
          recents={project.recents}
          sessions={props.sessions}
          activeSessionId={session?.id ?? null}
          registration={props.registration}
          handlers={rail}
        />
      ) : null}
      <main className="vb-app-main vb-code-main">
        <ToolbarPortal>
          <WorkspaceToolbar
            folder={folder}
            branch={project.branch}
            phoneOnline={mirror.online}
            threadEmpty={thread.items.length === 0}
            confirmNew={!session}
            busy={busy}
            asking={asking}
            changes={changes.length}
            reviewOpen={reviewOpen}
            onNew={() => (folder ? props.onOpenProject(folder, true) : thread.reset())}
            onReview={() => panels.toggle('review')}
          />
        </ToolbarPortal>
        <div ref={panels.bodyRef} className="vb-code-body" data-panels={panels.over ? 'over' : undefined} onKeyDown={panels.onKeyDown}>
          <div className="vb-code-column">
            <ThreadPane
              follow={follow}
              environmentReady={environmentReady}
              items={thread.items}
              home={home}
              busy={busy}
              running={running}
              agentStops={runner.agentStops}
              question={approvals.pending}
              reviewOpen={reviewOpen}
              handlers={pane}
            />
            <WorkspaceComposer inputRef={draft.input} blank={draft.blank} hasFolder={folder !== null} running={running} asking={asking} settings={settings.values} handlers={composer} />
          </div>
          {reviewOpen ? (
            <ReviewPanel
              question={approvals.pending}
              changes={changes}
              selectedId={selectedChange}
              busy={busy}
              folder={folder}
              branch={project.branch}
              phoneOnline={mirror.online}
              onSelect={setSelectedChange}
              onUndo={onUndo}
              onAnswer={approvals.answerWaiting}
              onClose={() => panels.close('review')}
            />
          ) : null}
          {panels.open('work') && props.renderLocalWork ? (
            // Folded, the panel stays mounted, so a task being written in it is kept.
            <aside className="vb-code-side-panel" data-side-panel="work" hidden={!panels.shown('work')}>
              {props.renderLocalWork(() => panels.close('work'))}
            </aside>
          ) : null}
        </div>
      </main>
    </div>
  );
}
