// The account's coding sessions on this computer, stored with every change, and which of them
// have a workspace mounted and which one stands in front (none: the blank workspace). The list gets
// back every session whose record is stored but which it lacks: a list that was lost or could not
// be read, and one the engine had not yet written to disk when the app was killed (it writes local
// storage lazily; a record's transaction is on disk once it completes).
import { useCallback, useEffect, useRef, useState } from 'react';
import { keepMounted, mountSession, noneMounted, type MountedSessions } from './mounted-sessions';
import { migrateFolderRecords, newSessionEntry, readSessionList, recordCatchUp, storeSessionList } from './session-list';
import type { SessionEntry } from './views/ProjectSidebar';

export interface OpenSessions {
  sessions: SessionEntry[];
  sessionsRef: { readonly current: SessionEntry[] };
  activeId: string | null;
  // The sessions with a workspace mounted, in the order they were mounted.
  opened: readonly string[];
  open(entry: SessionEntry, activate: boolean): void;
  // A session's agent started or ended its work.
  setRunning(sessionId: string, running: boolean): void;
  // The folder's session, or a new one for it when asked or when it has none.
  openProject(folder: string, forceNew: boolean): void;
  retitle(sessionId: string, title: string): void;
}

export function useOpenSessions(account: string, onNoSpace: () => void): OpenSessions {
  const [sessions, setSessions] = useState<SessionEntry[]>(() => {
    const list = readSessionList(account);
    return list.length > 0 ? list : migrateFolderRecords(account);
  });
  const sessionsRef = useRef(sessions);
  const [shown, setShown] = useState<{ activeId: string | null; mounted: MountedSessions; running: ReadonlySet<string> }>(() => ({
    activeId: null,
    mounted: noneMounted,
    running: new Set(),
  }));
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
    let live = true;
    void recordCatchUp(account, sessionsRef.current).then(({ missing, titles }) => {
      // Sessions made meanwhile stay first; the found ones join at the end, newest first.
      const added = missing.filter((entry) => !sessionsRef.current.some((old) => old.id === entry.id));
      if (!live || (added.length === 0 && titles.size === 0)) return;
      changeList((list) => [...list.map((entry) => (titles.has(entry.id) ? { ...entry, title: titles.get(entry.id)! } : entry)), ...added]);
    });
    return () => {
      live = false;
    };
  }, [account, changeList]);

  const open = useCallback(
    (entry: SessionEntry, activate: boolean) => {
      if (!sessionsRef.current.some((old) => old.id === entry.id)) changeList((list) => [entry, ...list]);
      setShown((old) => {
        const activeId = activate ? entry.id : old.activeId;
        return { ...old, activeId, mounted: keepMounted(mountSession(old.mounted, entry.id, activate), activeId, old.running) };
      });
    },
    [changeList],
  );

  const setRunning = useCallback((sessionId: string, running: boolean) => {
    setShown((old) => {
      if (old.running.has(sessionId) === running) return old;
      const next = new Set(old.running);
      if (running) next.add(sessionId);
      else next.delete(sessionId);
      return { ...old, running: next, mounted: keepMounted(old.mounted, old.activeId, next) };
    });
  }, []);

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

  return { sessions, sessionsRef, activeId: shown.activeId, opened: shown.mounted.ids, open, setRunning, openProject, retitle };
}
