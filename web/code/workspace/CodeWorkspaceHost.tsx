// The code area of one signed-in account: its coding sessions on this computer, one workspace per
// opened session plus the blank one, this computer's registration with the service and the
// phone's requests to open a session.
import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { portalsActive } from '../../app/frame/chrome-slots';
import type { AppShell, AppUser } from '../../app/frame/shell';
import { codeNative } from '../native';
import { isProjectApproved } from '../tools/projects';
import { CodeWorkspace, type RegistrationStatus, type WorkspaceServices } from './CodeWorkspace';
import { ComputerRegistration, type OpenRequest, type ProjectEntry } from './computer-registration';
import { uploadHistory } from './history-upload';
import { folderName } from './labels';
import { readRecentFolders } from './recents';
import { migrateFolderRecords, newSessionEntry, readSessionList, storeSessionList } from './session-list';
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

export const registrationPeriodMs = 4000;
export const openWaitMs = 25_000;
export const noSpaceText = 'Sem espaço para guardar novas sessões neste computador.';
const projectLimit = 50;

interface Waiter {
  resolve(remoteId: string): void;
  reject(error: Error): void;
  timer: ReturnType<typeof setTimeout>;
}

function computerClientId(account: string): string {
  const key = `vebocode.computer.${account}`;
  let id = localStorage.getItem(key);
  if (!id) {
    id = crypto.randomUUID();
    try {
      localStorage.setItem(key, id);
    } catch {
      // a new id next time; the service then sees a new computer
    }
  }
  return id;
}

// The recent folders first, then the other folders of the sessions, at most 50.
export function registeredProjects(sessions: readonly SessionEntry[]): ProjectEntry[] {
  const projects: ProjectEntry[] = readRecentFolders().map((recent) => ({ id: recent.path, path: recent.path, name: recent.name }));
  const seen = new Set(projects.map((project) => project.id));
  for (const session of sessions) {
    if (seen.has(session.cwd)) continue;
    seen.add(session.cwd);
    projects.push({ id: session.cwd, path: session.cwd, name: folderName(session.cwd) || 'Projeto' });
  }
  return projects.slice(0, projectLimit);
}

export function CodeWorkspaceHost(props: CodeWorkspaceHostProps) {
  const account = props.user.email;
  const { token, serverUrl, onUnauthorized } = props;
  const [sessions, setSessions] = useState<SessionEntry[]>(() => {
    const list = readSessionList(account);
    return list.length > 0 ? list : migrateFolderRecords(account);
  });
  const sessionsRef = useRef(sessions);
  const [activeId, setActiveId] = useState<string | null>(null);
  const [opened, setOpened] = useState<string[]>([]);
  const [computerId, setComputerId] = useState<string | null>(null);
  const [status, setStatus] = useState<RegistrationStatus>({ online: false, error: null });
  const remoteIds = useRef(new Map<string, string>());
  const waiters = useRef(new Map<string, Waiter>());
  const uploaded = useRef(new Set<string>());
  const running = useRef(true);
  // The loop lives as long as the credential; a new sign-out callback does not restart it.
  const unauthorized = useRef(onUnauthorized);
  unauthorized.current = onUnauthorized;

  const changeList = useCallback(
    (change: (list: SessionEntry[]) => SessionEntry[]) => {
      const list = change(sessionsRef.current);
      sessionsRef.current = list;
      setSessions(list);
      if (!storeSessionList(account, list)) setStatus((old) => ({ ...old, error: noSpaceText }));
    },
    [account],
  );

  const open = useCallback(
    (entry: SessionEntry, activate: boolean) => {
      if (!sessionsRef.current.some((old) => old.id === entry.id)) changeList((list) => [entry, ...list]);
      setOpened((ids) => (ids.includes(entry.id) ? ids : [...ids, entry.id]));
      if (activate) setActiveId(entry.id);
    },
    [changeList],
  );

  const onOpenProject = useCallback(
    (folder: string, forceNew: boolean) => {
      const existing = forceNew ? undefined : sessionsRef.current.find((entry) => entry.cwd === folder);
      open(existing ?? newSessionEntry(folder), true);
    },
    [open],
  );

  const onSessionReady = useCallback((sessionId: string, remoteId: string) => {
    remoteIds.current.set(sessionId, remoteId);
    const waiter = waiters.current.get(sessionId);
    if (!waiter) return;
    clearTimeout(waiter.timer);
    waiters.current.delete(sessionId);
    waiter.resolve(remoteId);
  }, []);

  const onSessionTitle = useCallback(
    (sessionId: string, title: string) => changeList((list) => list.map((entry) => (entry.id === sessionId ? { ...entry, title, at: Date.now() } : entry))),
    [changeList],
  );

  // The phone's request to open a session: answered with its remote id once its workspace has one.
  const openRemote = useCallback(
    async (request: OpenRequest, id: string): Promise<string> => {
      if (!running.current) throw new Error('A aplicação está a fechar.');
      setComputerId(id);
      const entry = sessionsRef.current.find((old) => old.id === request.clientSessionId);
      if (request.resume && !entry) throw new Error('O histórico local não está neste computador. Abre uma nova sessão.');
      if (!(await isProjectApproved(request.projectId))) {
        throw new Error('Esta pasta ainda não foi autorizada neste computador. Abre-a primeiro na app do computador.');
      }
      const known = entry && remoteIds.current.get(entry.id);
      if (known) return known;
      const target = entry ?? newSessionEntry(request.projectId, request.clientSessionId);
      return new Promise<string>((resolve, reject) => {
        const timer = setTimeout(() => {
          waiters.current.delete(target.id);
          reject(new Error('A sessão demorou a abrir. Tenta retomá-la no histórico.'));
        }, openWaitMs);
        waiters.current.set(target.id, { resolve, reject, timer });
        open(target, false);
      });
    },
    [open],
  );

  // The registration loop, for as long as the host lives with a credential.
  useEffect(() => {
    if (!token) return;
    running.current = true;
    let timer: ReturnType<typeof setInterval> | undefined;
    let registration: ComputerRegistration | null = null;
    const pass = async () => {
      if (!registration || registration.busy) return;
      await registration.poll(registeredProjects(sessionsRef.current), openRemote);
      if (!running.current) return;
      if (registration.id) setComputerId(registration.id);
      setStatus({ online: registration.online, error: registration.error });
    };
    void (async () => {
      const info = await codeNative.computerInfo().catch(() => ({ name: 'Computador', platform: 'linux' }));
      if (!running.current) return;
      registration = new ComputerRegistration({
        baseUrl: serverUrl,
        token,
        onUnauthorized: () => unauthorized.current(),
        identity: { name: info.name, platform: info.platform, clientId: computerClientId(account) },
      });
      void pass();
      timer = setInterval(() => void pass(), registrationPeriodMs);
    })();
    const pending = waiters.current;
    return () => {
      running.current = false;
      clearInterval(timer);
      for (const waiter of pending.values()) {
        clearTimeout(waiter.timer);
        waiter.reject(new Error('Aplicação fechada.'));
      }
      pending.clear();
    };
  }, [account, serverUrl, token, openRemote]);

  // Past conversations go to the service once per start, and again after each change of the list.
  useEffect(() => {
    if (!computerId || !token) return;
    let stopped = false;
    uploadHistory(sessions, uploaded.current, { baseUrl: serverUrl, token, account, computerId, onUnauthorized }, () => stopped).catch((error: unknown) => {
      if (!stopped) setStatus((old) => ({ ...old, error: error instanceof Error ? error.message : 'Não foi possível sincronizar o histórico.' }));
    });
    return () => {
      stopped = true;
    };
  }, [sessions, computerId, token, serverUrl, account, onUnauthorized]);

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
    onOpenProject,
    onSelectSession: (entry: SessionEntry) => open(entry, true),
    onSessionReady,
    onSessionTitle,
    renderLocalWork: props.renderLocalWork,
    services: props.services,
  };

  return (
    <>
      <div className="vb-code-workspace-slot" hidden={activeId !== null}>
        <portalsActive.Provider value={props.visible && activeId === null}>
          <CodeWorkspace {...shared} session={null} />
        </portalsActive.Provider>
      </div>
      {opened.map((id) => {
        const entry = sessions.find((session) => session.id === id);
        if (!entry) return null;
        return (
          <div key={id} className="vb-code-workspace-slot" hidden={activeId !== id}>
            <portalsActive.Provider value={props.visible && activeId === id}>
              <CodeWorkspace {...shared} session={entry} />
            </portalsActive.Provider>
          </div>
        );
      })}
    </>
  );
}
