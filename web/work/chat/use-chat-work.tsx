// The chat screen's Work mode: what it loads from the work service, the session of the open
// conversation, the connector choice of the composer's "+" menu, and how a send and an approval
// mode change reach the service.
import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import type { ApiTransport } from '../../app/api-transport';
import type { Attachment } from '../../app/api-types';
import { toast } from '../../app/ui/toast';
import type { ApprovalMode } from '../client/records';
import { workGroupsOf, type PageProcessor } from '../client/work-group';
import type { ChatThreadPort } from './chat-thread-port';
import { composerWorkStore, useComposerWork, type ComposerWorkSession } from './composer-work-store';
import { connectedOf, ConnectorPlusGroup, useWorkConnectors, type ConnectorSelection } from './connectors';
import { brandOf, sendWorkRequest, type WorkFlags, type WorkSendMemory } from './send-work-request';
import type { ChatMode } from './work-types';

export interface ChatWorkOptions {
  transport: ApiTransport;
  mode: ChatMode;
  setMode(mode: ChatMode): void;
  conversationId: string | null;
  // The conversation is still opening; a work send waits for it.
  opening: boolean;
  model: string;
  temporary: boolean;
  setImageMode(on: boolean): void;
  setWebMode(on: boolean): void;
  refreshList(): void;
  replaceUrl(path: string): void;
  // The chat's open thread, which a send shows its message in.
  thread: ChatThreadPort;
}

export interface ChatWork {
  available: boolean;
  flags: WorkFlags;
  connectedCount: number;
  session: ComposerWorkSession | null;
  processor: PageProcessor | null;
  // The composer's send in Work mode; a rejection's message is shown under the composer.
  sendWorkRequest(text: string, attachments: Attachment[]): Promise<void>;
  changeApprovalMode(mode: ApprovalMode): void;
  // The connectors group that ends the composer's attach menu, when any connector is connected.
  plusMenu: ReactNode | null;
}

const noFlags: WorkFlags = { sessions: false, approvalMode: 'manual', semSite: false, anexos: false };

export function hasWorkGroup(transport: ApiTransport): boolean {
  return !!workGroupsOf(transport).work;
}

// The service's flags, asked on mount and whenever Work mode is entered or left.
function useWorkFlags(transport: ApiTransport, inWork: boolean) {
  const [flags, setFlags] = useState(noFlags);
  useEffect(() => {
    const status = workGroupsOf(transport).work?.status;
    if (!status) return;
    let current = true;
    status().then(
      (reply) =>
        current &&
        setFlags((was) => ({
          sessions: reply.sessions,
          approvalMode: reply.approvalMode ?? was.approvalMode,
          semSite: reply.semSite,
          anexos: reply.anexos,
        })),
      () => {},
    );
    return () => {
      current = false;
    };
  }, [transport, inWork]);
  return [flags, setFlags] as const;
}

// Who processes the pages of a task for the chosen model's brand, while in Work mode.
function usePageProcessor(transport: ApiTransport, inWork: boolean, brand: string): PageProcessor | null {
  const [processor, setProcessor] = useState<PageProcessor | null>(null);
  useEffect(() => {
    setProcessor(null);
    const ask = workGroupsOf(transport).work?.processor;
    if (!inWork || !ask) return;
    let current = true;
    ask(brand).then(
      (reply) => current && setProcessor(reply),
      () => {},
    );
    return () => {
      current = false;
    };
  }, [transport, inWork, brand]);
  return processor;
}

// Resolves once the open conversation has finished opening.
function useOpened(opening: boolean): () => Promise<void> {
  const waiters = useRef<(() => void)[]>([]);
  const openingRef = useRef(opening);
  openingRef.current = opening;
  useEffect(() => {
    if (opening) return;
    for (const done of waiters.current.splice(0)) done();
  }, [opening]);
  return useCallback(
    () => (openingRef.current ? new Promise<void>((done) => waiters.current.push(done)) : Promise.resolve()),
    [],
  );
}

export function useChatWork(options: ChatWorkOptions): ChatWork {
  const { transport, mode, conversationId, setMode, setImageMode, setWebMode } = options;
  const inWork = mode === 'work';
  const work = workGroupsOf(transport).work;
  const [flags, setFlags] = useWorkFlags(transport, inWork);
  const connectors = useWorkConnectors(inWork && !!work?.conectores);
  const processor = usePageProcessor(transport, inWork, brandOf(options.model));
  const [selection, setSelection] = useState<ConnectorSelection>(null);
  const [touched, setTouched] = useState(false);
  const memory = useRef<WorkSendMemory>({ creating: false, lastRequest: null });
  const switched = useRef(new Set<string>());
  const opened = useOpened(options.opening);

  const atual = useComposerWork((s) => s.atual);
  const session = atual && conversationId && atual.conversationId === conversationId ? atual : null;

  useEffect(() => {
    setSelection(null);
    setTouched(false);
  }, [conversationId]);

  // The first time a conversation shows a work session, the screen goes to Work mode, once.
  useEffect(() => {
    if (!session || switched.current.has(session.conversationId)) return;
    switched.current.add(session.conversationId);
    if (mode === 'chat') {
      setMode('work');
      setImageMode(false);
      setWebMode(false);
    }
  }, [session, mode, setMode, setImageMode, setWebMode]);

  const latest = useRef({ options, flags, connectors, selection, touched });
  latest.current = { options, flags, connectors, selection, touched };

  const send = useCallback(
    async (text: string, attachments: Attachment[]) => {
      await opened();
      const now = latest.current;
      await sendWorkRequest(
        {
          work: workGroupsOf(now.options.transport).work,
          conversations: now.options.transport.conversations,
          conversationId: now.options.conversationId,
          temporary: now.options.temporary,
          model: now.options.model,
          flags: now.flags,
          connectors: now.connectors,
          selection: now.selection,
          selectionTouched: now.touched,
          memory: memory.current,
          thread: now.options.thread,
          refreshList: now.options.refreshList,
          replaceUrl: now.options.replaceUrl,
        },
        text,
        attachments,
      );
    },
    [opened],
  );

  const changeApprovalMode = useCallback(
    (next: ApprovalMode) => {
      setFlags((was) => ({ ...was, approvalMode: next }));
      const setModeOf = workGroupsOf(transport).work?.setMode;
      if (!session || session.modo === next || !setModeOf) return;
      setModeOf(session.sessionId, next).then(
        () => composerWorkStore.getState().mudarModo(session.sessionId, next),
        (error: unknown) =>
          toast.error((error instanceof Error && error.message) || 'Não foi possível mudar o modo de aprovação.'),
      );
    },
    [transport, session, setFlags],
  );

  const connectedCount = connectedOf(connectors).length;
  return {
    available: !!work,
    flags,
    connectedCount,
    session,
    processor,
    sendWorkRequest: send,
    changeApprovalMode,
    plusMenu:
      connectedCount > 0 ? (
        <ConnectorPlusGroup
          conectores={connectors}
          selecionados={selection}
          onChange={(next) => {
            setSelection(next);
            setTouched(true);
          }}
        />
      ) : null,
  };
}
