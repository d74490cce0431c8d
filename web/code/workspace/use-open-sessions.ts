// The account's coding sessions on this computer, stored with every change, and which of them
// have a workspace open and which one stands in front (none: the blank workspace). A list that
// was lost or could not be read gets back the sessions whose records are stored.
import { useCallback, useEffect, useRef, useState } from 'react';
import { migrateFolderRecords, newSessionEntry, readStoredSessionList, storeSessionList, unlistedSessions } from './session-list';
import type { SessionEntry } from './views/ProjectSidebar';

export interface OpenSessions {
  sessions: SessionEntry[];
  sessionsRef: { readonly current: SessionEntry[] };
  activeId: string | null;
  opened: string[];
  open(entry: SessionEntry, activate: boolean): void;
  // The folder's session, or a new one for it when asked or when it has none.
  openProject(folder: string, forceNew: boolean): void;
  retitle(sessionId: string, title: string): void;
}

export function useOpenSessions(account: string, onNoSpace: () => void): OpenSessions {
  const [stored] = useState(() => readStoredSessionList(account));
  const [sessions, setSessions] = useState<SessionEntry[]>(() => (stored.list.length > 0 ? stored.list : migrateFolderRecords(account)));
  const sessionsRef = useRef(sessions);
  const [activeId, setActiveId] = useState<string | null>(null);
  const [opened, setOpened] = useState<string[]>([]);
  const noSpace = useRef(onNoSpace);
  noSpace.current = onNoSpace;

  const changeList = useCallback(
    (change: (list: SessionEntry[]) => SessionEntry[]) => {
      const list = change(sessionsRef.current);
      sessionsRef.current = list;
      setSessions(list);
      if (!storeSessionList(account, list)) noSpace.current();
    },
    [account],
  );

  useEffect(() => {
    if (stored.whole) return;
    let live = true;
    void unlistedSessions(account, sessionsRef.current).then((found) => {
      // Sessions made meanwhile stay first; the found ones join at the end, newest first.
      const missing = found.filter((entry) => !sessionsRef.current.some((old) => old.id === entry.id));
      if (live && missing.length > 0) changeList((list) => [...list, ...missing]);
    });
    return () => {
      live = false;
    };
  }, [account, stored, changeList]);

  const open = useCallback(
    (entry: SessionEntry, activate: boolean) => {
      if (!sessionsRef.current.some((old) => old.id === entry.id)) changeList((list) => [entry, ...list]);
      setOpened((ids) => (ids.includes(entry.id) ? ids : [...ids, entry.id]));
      if (activate) setActiveId(entry.id);
    },
    [changeList],
  );

  const openProject = useCallback(
    (folder: string, forceNew: boolean) => {
      const existing = forceNew ? undefined : sessionsRef.current.find((entry) => entry.cwd === folder);
      open(existing ?? newSessionEntry(folder), true);
    },
    [open],
  );

  const retitle = useCallback(
    (sessionId: string, title: string) => changeList((list) => list.map((entry) => (entry.id === sessionId ? { ...entry, title, at: Date.now() } : entry))),
    [changeList],
  );

  return { sessions, sessionsRef, activeId, opened, open, openProject, retitle };
}
