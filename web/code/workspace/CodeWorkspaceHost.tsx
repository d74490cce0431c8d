// The code area of one signed-in account: its coding sessions on this computer, one workspace per
// mounted session (see mounted-sessions.ts) plus the blank one, this computer's registration with
// the service and the phone's requests to open a session.
import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { portalsActive } from '../../app/frame/chrome-slots';
import type { AppShell, AppUser } from '../../app/frame/shell';
import { CodeWorkspace } from './CodeWorkspace';
import type { ProjectEntry, RegistrationStatus } from './computer-registration';
import { folderName } from './labels';
import { adoptUnownedFolders, readRecentFolders } from './recents';
import { useComputerRegistration } from './use-computer-registration';
import { useHistoryUpload } from './use-history-upload';
import { useOpenSessions } from './use-open-sessions';
import { useRemoteOpen } from './use-remote-open';
import type { WorkspaceServices } from './use-workspace-agent';
import type { SessionEntry } from './views/ProjectSidebar';

export interface CodeWorkspaceHostProps {
  visible: boolean;
  serverUrl: string;
  token: string;
  user: AppUser;
  shell: AppShell;
  onUnauthorized(): void;
  // The local browser-task panel, supplied by the root.
  renderLocalWork?: (close: () => void) => ReactNode;
  services?: WorkspaceServices;
}

export const noSpaceText = 'Sem espaço para guardar novas sessões neste computador.';
const projectLimit = 50;

// The recent folders first, then the other folders of the sessions, at most 50.
export function registeredProjects(account: string, sessions: readonly SessionEntry[]): ProjectEntry[] {
  const projects: ProjectEntry[] = readRecentFolders(account).map((recent) => ({ id: recent.path, path: recent.path, name: recent.name }));
  const seen = new Set(projects.map((project) => project.id));
  for (const session of sessions) {
    if (seen.has(session.cwd)) continue;
    seen.add(session.cwd);
    projects.push({ id: session.cwd, path: session.cwd, name: folderName(session.cwd) || 'Projeto' });
  }
  return projects.slice(0, projectLimit);
}

// Only the workspace in front is shown and draws into the window's chrome.
function WorkspaceSlot({ front, visible, children }: { front: boolean; visible: boolean; children: ReactNode }) {
  return (
    <div className="vb-code-workspace-slot" hidden={!front}>
      <portalsActive.Provider value={visible && front}>{children}</portalsActive.Provider>
    </div>
  );
}

export function CodeWorkspaceHost(props: CodeWorkspaceHostProps) {
  const account = props.user.email;
  // Before anything reads the folders: those kept before they were per account become this one's.
  useState(() => adoptUnownedFolders(account));
  const { token, serverUrl, onUnauthorized } = props;
  const [status, setStatus] = useState<RegistrationStatus>({ online: false, error: null });
  const showError = useCallback((error: string) => setStatus((old) => ({ ...old, error })), []);
  const list = useOpenSessions(account, () => showError(noSpaceText));
  const { sessions, sessionsRef, activeId, open } = list;
  const remote = useRemoteOpen(sessionsRef, open);
  // An unmounted session's mirror has ended: the phone gets a new one when it asks again.
  const mountedBefore = useRef<readonly string[]>([]);
  useEffect(() => {
    for (const id of mountedBefore.current) if (!list.opened.includes(id)) remote.forget(id);
    mountedBefore.current = list.opened;
  }, [list.opened, remote]);
  const computerId = useComputerRegistration({
    serverUrl,
    token,
    account,
    onUnauthorized,
    projects: () => registeredProjects(account, sessionsRef.current),
    remote,
    onStatus: setStatus,
  });
  useHistoryUpload(sessions, { serverUrl, token, account, computerId, onUnauthorized, onError: showError });

  const shared = {
    serverUrl,
    token,
    user: props.user,
    shell: props.shell,
    onUnauthorized,
    account,
    computerId,
    sessions,
    registration: status,
    onOpenProject: list.openProject,
    onSelectSession: (entry: SessionEntry) => open(entry, true),
    onSessionReady: remote.onSessionReady,
    onSessionTitle: list.retitle,
    onSessionRunning: list.setRunning,
    renderLocalWork: props.renderLocalWork,
    services: props.services,
  };

  return (
    <>
      <WorkspaceSlot front={activeId === null} visible={props.visible}>
        <CodeWorkspace {...shared} session={null} />
      </WorkspaceSlot>
      {list.opened.map((id) => {
        const entry = sessions.find((session) => session.id === id);
        if (!entry) return null;
        return (
          <WorkspaceSlot key={id} front={activeId === id} visible={props.visible}>
            <CodeWorkspace {...shared} session={entry} />
          </WorkspaceSlot>
        );
      })}
    </>
  );
}
