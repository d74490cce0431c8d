import { Folder, FolderOpen, Plus, Search, X } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { folderName, relativeTime, sessionTitle } from '../labels';
import { readCollapsedFolders, storeCollapsedFolders, type RecentFolder } from '../recents';

export interface SessionEntry {
  id: string;
  cwd: string;
  title: string;
  at: number;
}

export interface SidebarProject {
  path: string;
  nome: string;
  at: number;
  recente: boolean;
  sessoes: SessionEntry[];
}

// One project per folder of the recent folders and of the sessions, newest first.
export function sidebarProjects(recents: readonly RecentFolder[], sessions: readonly SessionEntry[]): SidebarProject[] {
  const byPath = new Map<string, SidebarProject>();
  for (const recent of recents) {
    if (!byPath.has(recent.path)) byPath.set(recent.path, { path: recent.path, nome: recent.name, at: recent.at, recente: true, sessoes: [] });
  }
  for (const session of sessions) {
    let project = byPath.get(session.cwd);
    if (!project) byPath.set(session.cwd, (project = { path: session.cwd, nome: folderName(session.cwd), at: 0, recente: false, sessoes: [] }));
    project.sessoes.push(session);
    if (session.at > project.at) project.at = session.at;
  }
  const projects = [...byPath.values()];
  for (const project of projects) project.sessoes.sort((a, b) => b.at - a.at);
  return projects.sort((a, b) => b.at - a.at);
}

// The projects left by a search: a matching name keeps all sessions, else only matching titles.
export function filterProjects(projects: readonly SidebarProject[], query: string): SidebarProject[] {
  const needle = query.trim().toLowerCase();
  if (needle === '') return [...projects];
  const found: SidebarProject[] = [];
  for (const project of projects) {
    if (project.nome.toLowerCase().includes(needle)) found.push(project);
    else {
      const sessoes = project.sessoes.filter((session) => sessionTitle(session).toLowerCase().includes(needle));
      if (sessoes.length > 0) found.push({ ...project, sessoes });
    }
  }
  return found;
}

export interface ProjectSidebarProps {
  // Whose folders these are: the closed ones are kept per account.
  account: string;
  recents: readonly RecentFolder[];
  sessions: readonly SessionEntry[];
  now: number;
  activeSessionId: string | null;
  busy: boolean;
  onOpenFolder(path: string): void;
  onNewSession(path: string): void;
  onShowSession(session: SessionEntry): void;
  onForgetFolder(path: string): void;
}

const shownSessions = 5;
const ago = (time: number, now: number) => relativeTime(time, now).replace(/^há /, '');

export function ProjectSidebar(props: ProjectSidebarProps) {
  const { now, busy } = props;
  const [search, setSearch] = useState<string | null>(null);
  const [collapsed, setCollapsed] = useState(() => readCollapsedFolders(props.account));
  const [showAll, setShowAll] = useState<ReadonlySet<string>>(new Set());
  const searchField = useRef<HTMLInputElement>(null);
  const searchOpen = search !== null;
  useEffect(() => {
    if (searchOpen) searchField.current?.focus();
  }, [searchOpen]);

  const all = sidebarProjects(props.recents, props.sessions);
  const searching = search !== null && search.trim() !== '';
  const projects = searching ? filterProjects(all, search) : all;

  const toggle = (path: string) => {
    const next = new Set(collapsed);
    if (next.has(path)) next.delete(path);
    else next.add(path);
    setCollapsed(next);
    storeCollapsedFolders(props.account, next);
  };

  return (
    <div className="vb-code-sidebar">
      <div className="vb-code-sidebar-heading">
        <h2>Projetos</h2>
        {all.length > 0 || (search ?? '') !== '' ? (
          <button
            type="button"
            className="vb-code-icon-button"
            title="Procurar"
            aria-label="Procurar projetos e sessões"
            aria-expanded={search !== null}
            onClick={() => setSearch(search === null ? '' : null)}
          >
            {search === null ? <Search size={14} aria-hidden="true" /> : <X size={14} aria-hidden="true" />}
          </button>
        ) : null}
      </div>
      {search !== null ? (
        <input
          ref={searchField}
          className="vb-code-sidebar-search"
          aria-label="Procurar projetos e sessões"
          placeholder="Procurar…"
          value={search}
          onChange={(event) => setSearch(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Escape') setSearch(null);
          }}
        />
      ) : null}
      {projects.length === 0 ? <p className="vb-code-sidebar-empty">{searching ? 'Nada encontrado.' : 'As pastas que abrires ficam aqui.'}</p> : null}
      <ul className="vb-code-projects">
        {projects.map((project) => {
          const hasSessions = project.sessoes.length > 0;
          const open = hasSessions && (searching || !collapsed.has(project.path));
          const everything = searching || showAll.has(project.path);
          const sessions = everything ? project.sessoes : project.sessoes.slice(0, shownSessions);
          return (
            <li key={project.path} className="vb-code-project">
              <div className="vb-code-project-row">
                <button
                  type="button"
                  className="vb-code-project-button"
                  title={project.path}
                  aria-expanded={hasSessions ? open : undefined}
                  disabled={!hasSessions && busy}
                  onClick={() => (hasSessions ? toggle(project.path) : props.onOpenFolder(project.path))}
                >
                  {open ? <FolderOpen size={14} aria-hidden="true" /> : <Folder size={14} aria-hidden="true" />}
                  <span className="vb-code-project-name">{project.nome}</span>
                  <span className="vb-code-time">{ago(project.at, now)}</span>
                </button>
                <button
                  type="button"
                  className="vb-code-icon-button"
                  title="Nova sessão neste projeto"
                  aria-label={`Nova sessão em ${project.nome}`}
                  disabled={busy}
                  onClick={() => props.onNewSession(project.path)}
                >
                  <Plus size={13} aria-hidden="true" />
                </button>
                {project.recente ? (
                  <button
                    type="button"
                    className="vb-code-icon-button"
                    title="Remover dos recentes"
                    aria-label={`Remover ${project.nome} dos recentes`}
                    onClick={() => props.onForgetFolder(project.path)}
                  >
                    <X size={13} aria-hidden="true" />
                  </button>
                ) : null}
              </div>
              {open ? (
                <ul className="vb-code-sessions" aria-label={`Sessões em ${project.nome}`}>
                  {sessions.map((session) => (
                    <li key={session.id}>
                      <button
                        type="button"
                        className="vb-code-session"
                        aria-current={session.id === props.activeSessionId ? 'true' : undefined}
                        onClick={() => props.onShowSession(session)}
                      >
                        <span className="vb-code-session-title">{sessionTitle(session)}</span>
                        <span className="vb-code-time">{ago(session.at, now)}</span>
                      </button>
                    </li>
                  ))}
                  {!everything && project.sessoes.length > shownSessions ? (
                    <li>
                      <button type="button" className="vb-code-link" onClick={() => setShowAll(new Set(showAll).add(project.path))}>
                        Mais {project.sessoes.length - shownSessions}
                      </button>
                    </li>
                  ) : null}
                </ul>
              ) : null}
            </li>
          );
        })}
      </ul>
    </div>
  );
}
