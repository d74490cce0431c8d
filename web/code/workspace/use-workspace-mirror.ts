// The session's mirror on the service: started once there is a folder, a credential and, for a
// session, this computer's id; told of every model or level change; ended with the workspace.
import { useCallback, useEffect, useRef, useState } from 'react';
import { keepJson, readKeptList } from '../../app/storage/kept-values';
import { SessionMirror, type Mirror, type MirrorEvent, type MirrorUpdate, type SessionMirrorOptions } from '../mirror/session-mirror';
import type { CodeBrand, CodeEffort } from '../preferences';
import { brandLabels } from './labels';
import { receiptsKey } from './saved-session';
import type { ThreadItem } from './thread-items';
import type { SessionEntry } from './views/ProjectSidebar';

export interface MirrorSettings {
  folder: string | null;
  serverUrl: string;
  token: string;
  account: string;
  computerId: string | null;
  session: SessionEntry | null;
  brand: CodeBrand;
  effort: CodeEffort;
  savedItems: readonly ThreadItem[];
  onUnauthorized(): void;
  onSessionReady?(sessionId: string, remoteId: string): void;
  createMirror?(options: SessionMirrorOptions): Mirror;
}

function receiptsStore(key: string) {
  return {
    load: (): string[] => {
      return readKeptList(key).filter((id): id is string => typeof id === 'string');
    },
    save: (ids: string[]) => keepJson(key, ids),
  };
}

export interface WorkspaceMirror {
  mirrorRef: { readonly current: Mirror | null };
  online: boolean;
  setOnline(online: boolean): void;
  ensure(): Promise<void>;
  push(update: MirrorUpdate): void;
  // After a poll: the online state and, for a session, its remote id for the host.
  polled(mirror: Mirror): void;
}

export function useWorkspaceMirror(settings: MirrorSettings): WorkspaceMirror {
  const mirrorRef = useRef<Mirror | null>(null);
  const starting = useRef<Promise<void> | null>(null);
  const [online, setOnline] = useState(false);
  const latest = useRef(settings);
  latest.current = settings;

  const reportReady = useCallback((mirror: Mirror) => {
    const { session, onSessionReady } = latest.current;
    if (session && mirror.id) onSessionReady?.(session.id, mirror.id);
  }, []);

  const start = useCallback(
    (history: MirrorEvent[]) => {
      if (starting.current) return starting.current;
      const { folder, token, serverUrl, account, session, computerId, brand, onUnauthorized, createMirror } = latest.current;
      if (!folder || !token || mirrorRef.current) return Promise.resolve();
      const options: SessionMirrorOptions = { baseUrl: serverUrl, token, onUnauthorized };
      if (session) options.receipts = receiptsStore(receiptsKey(account, session.id));
      const mirror = createMirror ? createMirror(options) : new SessionMirror(options);
      mirrorRef.current = mirror;
      const extra = session && computerId ? { computerId, clientSessionId: session.id, title: session.title } : {};
      starting.current = mirror.start(folder, brandLabels[brand], extra, history).then(() => {
        reportReady(mirror);
        setOnline(mirror.id !== null);
      });
      return starting.current;
    },
    [reportReady],
  );

  const { folder, token, session, computerId } = settings;
  useEffect(() => {
    if (!folder || !token || (session && !computerId)) return;
    const history = latest.current.savedItems.flatMap((item): MirrorEvent[] =>
      item.kind === 'user' || item.kind === 'assistant' ? [{ role: item.kind, text: item.text }] : [],
    );
    void start(history);
  }, [folder, token, session, computerId, start]);

  useEffect(
    () => () => {
      void mirrorRef.current?.end();
      mirrorRef.current = null;
      starting.current = null;
    },
    [],
  );

  const { brand, effort } = settings;
  const firstSettings = useRef(true);
  useEffect(() => {
    if (firstSettings.current) {
      firstSettings.current = false;
      return;
    }
    void mirrorRef.current?.push({ model: brandLabels[brand], effort });
  }, [brand, effort]);

  const push = useCallback((update: MirrorUpdate) => void mirrorRef.current?.push(update), []);
  const ensure = useCallback(() => start([]), [start]);
  const polled = useCallback(
    (mirror: Mirror) => {
      setOnline(mirror.online);
      reportReady(mirror);
    },
    [reportReady],
  );
  return { mirrorRef, online, setOnline, ensure, push, polled };
}
