// The workspace's rail: its actions, the projects with their sessions, and how this computer's
// link with the phone stands.
import { FolderOpen, Globe, SquarePen } from 'lucide-react';
import { useEffect, useState } from 'react';
import { AppRail } from '../../../app/frame/AppRail';
import type { AppShell } from '../../../app/frame/shell';
import type { RegistrationStatus } from '../computer-registration';
import type { RecentFolder } from '../recents';
import { ProjectSidebar, type ProjectSidebarProps, type SessionEntry } from './ProjectSidebar';

export interface RailHandlers extends Pick<ProjectSidebarProps, 'onOpenFolder' | 'onNewSession' | 'onShowSession' | 'onForgetFolder'> {
  // A new session in the open folder, or the folder picker when there is none.
  onStartSession(): void;
  onPick(): void;
  // Only when the root supplies the local browser-task panel.
  onLocalWork?: () => void;
}

export interface WorkspaceRailProps {
  account: string;
  shell: AppShell;
  folder: string | null;
  busy: boolean;
  recents: readonly RecentFolder[];
  sessions: readonly SessionEntry[];
  activeSessionId: string | null;
  registration: RegistrationStatus | null;
  handlers: RailHandlers;
}

function useNow(periodMs: number): number {
  const [now, setNow] = useState(Date.now);
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), periodMs);
    return () => clearInterval(timer);
  }, [periodMs]);
  return now;
}

function RailActions({ folder, busy, handlers }: Pick<WorkspaceRailProps, 'folder' | 'busy' | 'handlers'>) {
  return (
    <>
      <button type="button" className="vb-nav-item" title={folder ? 'Nova sessão neste projeto' : 'Escolher a pasta da nova sessão'} onClick={handlers.onStartSession}>
        <SquarePen size={14} aria-hidden="true" />
        <span className="vb-nav-label">Nova sessão</span>
      </button>
      <button type="button" className="vb-nav-item" title="Abrir outra pasta" disabled={busy} onClick={handlers.onPick}>
        <FolderOpen size={14} aria-hidden="true" />
        <span className="vb-nav-label">Abrir projeto</span>
      </button>
      {handlers.onLocalWork ? (
        <button type="button" className="vb-nav-item" title="VeboWork num browser deste computador" onClick={handlers.onLocalWork}>
          <Globe size={14} aria-hidden="true" />
          <span className="vb-nav-label">VeboWork</span>
        </button>
      ) : null}
    </>
  );
}

function RegistrationNote({ registration }: { registration: RegistrationStatus }) {
  return (
    <p
      className="vb-code-registration"
      title={registration.error ? `${registration.error} A tentar ligar novamente…` : 'Mantém a app aberta para criar sessões pelo telemóvel.'}
    >
      {registration.online ? 'Telemóvel ligado' : registration.error ? 'Telemóvel indisponível' : 'A ligar ao telemóvel…'}
    </p>
  );
}

export function WorkspaceRail({ account, shell, folder, busy, recents, sessions, activeSessionId, registration, handlers }: WorkspaceRailProps) {
  const now = useNow(60_000);
  return (
    <AppRail shell={shell} actions={<RailActions folder={folder} busy={busy} handlers={handlers} />}>
      <ProjectSidebar
        account={account}
        recents={recents}
        sessions={sessions}
        now={now}
        activeSessionId={activeSessionId}
        busy={busy}
        onOpenFolder={handlers.onOpenFolder}
        onNewSession={handlers.onNewSession}
        onShowSession={handlers.onShowSession}
        onForgetFolder={handlers.onForgetFolder}
      />
      {registration ? <RegistrationNote registration={registration} /> : null}
    </AppRail>
  );
}
