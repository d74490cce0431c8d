// The agent side of one workspace: the session's mirror that the phone follows, the queue of the
// tools' questions, the task runner, and the phone's commands carried out against them.
import { useEffect, useRef, useState } from 'react';
import type { ModelClientOptions } from '../../agent/model-client';
import { ModelClient } from '../../agent/model-client';
import type { TurnModel } from '../../agent/types';
import type { Mirror, SessionMirrorOptions } from '../mirror/session-mirror';
import { emptyGrants } from '../permissions/decide';
import { isFolderBusy } from './folder-lock';
import type { SavedSession } from './saved-session';
import type { RequestSettingsState } from './use-request-settings';
import { useApprovalQueue } from './use-approval-queue';
import type { Autosave } from './use-autosave';
import { useRemoteCommands } from './use-remote-commands';
import { useTaskRunner } from './use-task-runner';
import type { WorkspaceThread } from './use-thread';
import { useWorkspaceMirror } from './use-workspace-mirror';
import type { SessionEntry } from './views/ProjectSidebar';

// What a workspace makes for itself; tests hand in fakes.
export interface WorkspaceServices {
  createModel(options: ModelClientOptions): TurnModel;
  createMirror?(options: SessionMirrorOptions): Mirror;
}

export const realServices: WorkspaceServices = { createModel: (options) => new ModelClient(options) };

// The workspace's connection to the service and its session.
export interface AgentConnection {
  serverUrl: string;
  token: string;
  account: string;
  computerId: string | null;
  session: SessionEntry | null;
  onUnauthorized(): void;
  onSessionReady?(sessionId: string, remoteId: string): void;
  onSessionTitle?(sessionId: string, title: string): void;
}

export interface WorkspaceAgentOptions {
  saved: SavedSession | null;
  services: WorkspaceServices;
  thread: WorkspaceThread;
  autosave: Autosave;
  settings: RequestSettingsState;
  // A question was put to the user.
  onAsk(): void;
  // A request starts.
  onStart(): void;
}

export function useWorkspaceAgent(connection: AgentConnection, options: WorkspaceAgentOptions) {
  const { session, token, account } = connection;
  const { saved, services, thread, settings } = options;
  const folder = session?.cwd ?? null;
  const { brand, effort, agents } = settings.values;
  const [grants] = useState(emptyGrants);

  const mirror = useWorkspaceMirror({
    folder,
    serverUrl: connection.serverUrl,
    token,
    account,
    computerId: connection.computerId,
    session,
    brand,
    effort,
    savedItems: saved?.items ?? [],
    onUnauthorized: connection.onUnauthorized,
    onSessionReady: connection.onSessionReady,
    createMirror: services.createMirror,
  });

  const approvals = useApprovalQueue({
    mode: () => (settings.acceptEditsRef.current ? 'acceptEdits' : 'default'),
    grants,
    report: mirror.push,
    onAsk: options.onAsk,
  });

  const onSessionTitle = connection.onSessionTitle;
  const runner = useTaskRunner(
    {
      folder,
      serverUrl: connection.serverUrl,
      token,
      brand,
      effort,
      agents,
      onTitle: session && onSessionTitle ? (title) => onSessionTitle(session.id, title) : undefined,
      onUnauthorized: connection.onUnauthorized,
      ensureMirror: mirror.ensure,
      push: mirror.push,
      createModel: services.createModel,
    },
    thread,
    options.autosave,
    approvals,
    options.onStart,
  );

  useRemoteCommands({
    mirror: () => mirror.mirrorRef.current,
    polled: mirror.polled,
    canSendNow: () => !runner.runningRef.current && !(folder && isFolderBusy(folder)),
    pending: () => approvals.pendingRef.current,
    answer: approvals.answer,
    stop: runner.stop,
    setBrand: settings.handlers.onBrand,
    setEffort: settings.handlers.onEffort,
    send: (text) => void runner.send(text),
  });

  // A waiting question is refused and a running task stopped when the workspace goes.
  const stopRef = useRef(runner.stop);
  stopRef.current = runner.stop;
  useEffect(() => () => stopRef.current(), []);

  return { mirror, approvals, runner };
}
