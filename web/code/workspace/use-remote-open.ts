// The phone's requests to open a session: each is answered with the session's remote id once its
// workspace has one, or refused when the folder is not allowed here or the workspace is slow.
import { useCallback, useMemo, useRef } from 'react';
import { isProjectApproved } from '../tools/projects';
import type { OpenRequest } from './computer-registration';
import { newSessionEntry } from './session-list';
import type { SessionEntry } from './views/ProjectSidebar';

export const openWaitMs = 25_000;

interface Waiter {
  resolve(remoteId: string): void;
  reject(error: Error): void;
  timer: ReturnType<typeof setTimeout>;
}

export interface RemoteOpen {
  // A workspace's mirror got its remote id.
  onSessionReady(sessionId: string, remoteId: string): void;
  // A workspace went, and its mirror with it.
  forget(sessionId: string): void;
  openRemote(request: OpenRequest): Promise<string>;
  // Refuses every request still waiting for its workspace.
  rejectAll(error: Error): void;
}

export function useRemoteOpen(sessionsRef: { readonly current: readonly SessionEntry[] }, open: (entry: SessionEntry, activate: boolean) => void): RemoteOpen {
  const remoteIds = useRef(new Map<string, string>());
  const waiters = useRef(new Map<string, Waiter>());

  const onSessionReady = useCallback((sessionId: string, remoteId: string) => {
    remoteIds.current.set(sessionId, remoteId);
    const waiter = waiters.current.get(sessionId);
    if (!waiter) return;
    clearTimeout(waiter.timer);
    waiters.current.delete(sessionId);
    waiter.resolve(remoteId);
  }, []);

  const forget = useCallback((sessionId: string) => void remoteIds.current.delete(sessionId), []);

  const openRemote = useCallback(
    async (request: OpenRequest): Promise<string> => {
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
    [open, sessionsRef],
  );

  const rejectAll = useCallback((error: Error) => {
    for (const waiter of waiters.current.values()) {
      clearTimeout(waiter.timer);
      waiter.reject(error);
    }
    waiters.current.clear();
  }, []);

  return useMemo(() => ({ onSessionReady, forget, openRemote, rejectAll }), [onSessionReady, forget, openRemote, rejectAll]);
}
