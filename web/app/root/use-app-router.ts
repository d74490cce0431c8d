import { useCallback, useMemo, useRef, useState } from 'react';
import { resolveSettingsSection } from '../account/settings-model';
import type { ConversationSummary } from '../api-types';
import { openOnWeb } from '../desktop/open-url';
import { DesktopPlatformAdapter } from '../desktop/platform-adapter';
import type { ChatMessage } from '../message-types';
import { ErroDoServidor, failedOnTheWay } from '../server-error';
import { activePathOf, appRoutes, chatRoutes, conversationIdOf, splitFragment } from './routes';
import type { Session } from './use-session';

// Why a conversation could not be opened: the service no longer has it, it answered with another
// error (with its status when it gave one), or the request got no answer.
export type ConversationFailure = { kind: 'gone' } | { kind: 'answered'; status: number | null } | { kind: 'unreachable' };

function conversationFailureOf(error: unknown): ConversationFailure {
  if (failedOnTheWay(error)) return { kind: 'unreachable' };
  if (!(error instanceof ErroDoServidor)) return { kind: 'answered', status: null };
  return error.status === 404 ? { kind: 'gone' } : { kind: 'answered', status: error.status };
}

export interface OpenConversation {
  conversation: ConversationSummary;
  messages: ChatMessage[];
}

export interface AppRouterOptions {
  serverUrl: string;
  session: Session;
  openSettings(section: string): void;
  // Every navigation inside the application reloads the conversation list.
  reloadConversations(): void;
}

// The application's path, kept in memory, and the conversation it names: each navigation
// raises a generation, so a conversation read that a later navigation overtook is dropped.
export function useAppRouter({ serverUrl, session, openSettings, reloadConversations }: AppRouterOptions) {
  const { transport, token } = session;
  const [path, setPath] = useState('/chat');
  const generation = useRef(0);
  const [conversationLoading, setConversationLoading] = useState(false);
  const [conversationFailure, setConversationFailure] = useState<ConversationFailure | null>(null);
  const [opened, setOpened] = useState<OpenConversation | null>(null);

  const reset = useCallback(() => {
    generation.current += 1;
    setConversationLoading(false);
    setConversationFailure(null);
    setOpened(null);
    setPath('/chat');
  }, []);

  const navigate = useCallback(
    (to: string) => {
      if (!transport) return;
      const [before, fragment] = splitFragment(to);
      if (before === '/settings') {
        openSettings(resolveSettingsSection(fragment));
        return;
      }
      const own = ++generation.current;
      setConversationLoading(false);
      setConversationFailure(null);
      if (chatRoutes.has(to)) {
        setPath(to);
        setOpened(null);
        reloadConversations();
        return;
      }
      const id = conversationIdOf(to);
      if (id !== null) {
        setPath(to);
        setConversationLoading(true);
        setOpened(null);
        transport.conversations
          .get(id)
          .then(
            (thread) => {
              if (generation.current !== own) return;
              setOpened({
                conversation: thread.conversation as ConversationSummary,
                messages: thread.messages,
              });
            },
            (error: unknown) => {
              if (generation.current !== own) return;
              setConversationFailure(conversationFailureOf(error));
            },
          )
          .finally(() => {
            if (generation.current === own) setConversationLoading(false);
          });
        reloadConversations();
        return;
      }
      if (appRoutes.has(before)) {
        setPath(to);
        reloadConversations();
        return;
      }
      void openOnWeb(serverUrl, token ?? '', to);
    },
    [transport, token, serverUrl, openSettings, reloadConversations],
  );

  const adapter = useMemo(
    () => new DesktopPlatformAdapter({ navigate, replaceUrl: setPath, pathname: path, baseUrl: serverUrl, token: token ?? '' }),
    [navigate, path, serverUrl, token],
  );

  return {
    path,
    activePath: activePathOf(path),
    opened,
    conversationLoading,
    conversationFailure,
    navigate,
    adapter,
    reset,
  };
}

export type AppRouter = ReturnType<typeof useAppRouter>;
