import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { ChatScreen, type ChatMode } from '../../chat/screen/ChatScreen';
import { CodeWorkspaceHost } from '../../code/workspace/CodeWorkspaceHost';
import { ApprovalCard } from '../../work/local/ApprovalCard';
import { withWorkGroups } from '../../work/client/work-group';
import { LocalWorkProvider } from '../../work/local/LocalWorkProvider';
import { resolveSettingsSection } from '../account/settings-model';
import type { ConversationSummary, ModelRecord } from '../api-types';
import { bearerRequest } from '../bearer-request';
import { clearToken, loadToken, saveToken, signOutDevice } from '../desktop/credentials';
import { DesktopTransport } from '../desktop/desktop-transport';
import { interceptOutsideLinks, openOnWeb } from '../desktop/open-url';
import { DesktopPlatformAdapter } from '../desktop/platform-adapter';
import { serverConfig } from '../desktop/server-config';
import { ToolbarPortal } from '../frame/chrome-slots';
import { PageFrame } from '../frame/PageFrame';
import { defaultUser, type AppShell, type AppUser } from '../frame/shell';
import { SidebarToolbar } from '../frame/SidebarToolbar';
import type { ChatMessage } from '../message-types';
import { LibraryPage } from '../pages/LibraryPage';
import { ProfilePage } from '../pages/ProfilePage';
import { PlatformProvider, TransportProvider } from '../providers';
import { SettingsDialog } from '../settings/SettingsDialog';
import { DesktopSignIn } from '../signin/DesktopSignIn';
import { exportDocument } from './export-document';
import { LoadingScreen } from './LoadingScreen';
import { OfflineCard } from './OfflineCard';
import { activePathOf, appRoutes, chatRoutes, conversationIdOf, splitFragment } from './routes';

interface Account {
  user: AppUser | null;
  visionEnabled: boolean;
  hasPassword: boolean;
  emailVerified: boolean;
}

interface OpenConversation {
  conversation: ConversationSummary;
  messages: ChatMessage[];
}

const noAccount: Account = { user: null, visionEnabled: false, hasPassword: false, emailVerified: false };

// Set once the signed-in frame first shows, for start-up measurements.
export const signedInMark = 'vebo:frame-signed-in';

// The front end's root: the credential, the account, the application path and its pages.
export function AppRoot() {
  const serverUrl = serverConfig.serverUrl;
  const [token, setToken] = useState<string | null>(null);
  const [tokenLoading, setTokenLoading] = useState(true);
  const [ready, setReady] = useState(false);
  const [offline, setOffline] = useState(false);
  const [retries, setRetries] = useState(0);
  const [account, setAccount] = useState<Account>(noAccount);
  const [models, setModels] = useState<ModelRecord[]>([]);
  const [conversations, setConversations] = useState<ConversationSummary[]>([]);
  const [path, setPath] = useState('/chat');
  const generation = useRef(0);
  const [conversationLoading, setConversationLoading] = useState(false);
  const [conversationFailed, setConversationFailed] = useState(false);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [settingsSection, setSettingsSection] = useState('general');
  const [opened, setOpened] = useState<OpenConversation | null>(null);

  // Every 401 ends up here: the service is not told, the stored credential goes.
  const signOutLocal = useCallback(() => {
    void clearToken();
    generation.current += 1;
    setConversationLoading(false);
    setConversationFailed(false);
    setToken(null);
    setAccount((was) => ({ ...was, user: null, emailVerified: false }));
    setOpened(null);
    setPath('/chat');
    setReady(false);
  }, []);

  const transport = useMemo(
    () => (token ? withWorkGroups(new DesktopTransport(serverUrl, token, signOutLocal)) : null),
    [serverUrl, token, signOutLocal],
  );

  const signOut = useCallback(() => {
    if (token) void signOutDevice(serverUrl, token);
    signOutLocal();
  }, [serverUrl, token, signOutLocal]);

  const openSettings = useCallback((section: string = 'general') => {
    setSettingsSection(section);
    setSettingsOpen(true);
  }, []);

  useEffect(() => interceptOutsideLinks(), []);

  useEffect(() => {
    let mounted = true;
    void loadToken().then((stored) => {
      if (!mounted) return;
      setToken(stored);
      setTokenLoading(false);
    });
    return () => {
      mounted = false;
    };
  }, []);

  // The account, then the models, then the conversations.
  useEffect(() => {
    if (!token || !transport) return;
    let current = true;
    setReady(false);
    setOffline(false);
    void (async () => {
      try {
        const response = await bearerRequest(`${serverUrl}/api/me`, { token });
        if (response.status === 401) {
          if (current) signOutLocal();
          return;
        }
        if (!response.ok) throw new Error(`HTTP ${response.status}`);
        const me = (await response.json()) as Record<string, unknown>;
        if (!current) return;
        setAccount({
          user: (me.user as AppUser | undefined) ?? null,
          visionEnabled: Boolean(me.visionEnabled),
          hasPassword: Boolean(me.hasPassword),
          emailVerified: Boolean(me.emailVerified),
        });
        const loadedModels = await transport.models();
        const loadedList = await transport.conversations.list();
        if (!current) return;
        setModels(loadedModels);
        setConversations(loadedList);
      } catch {
        if (current) setOffline(true);
      }
      if (current) setReady(true);
    })();
    return () => {
      current = false;
    };
  }, [serverUrl, token, transport, retries, signOutLocal]);

  useEffect(() => {
    if (!token) setSettingsOpen(false);
  }, [token]);

  useEffect(() => {
    if (!token) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (!(event.metaKey || event.ctrlKey) || event.key !== ',') return;
      event.preventDefault();
      openSettings('general');
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [token, openSettings]);

  const reloadList = useCallback((client: DesktopTransport) => {
    client.conversations.list().then(setConversations, () => {});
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
      setConversationFailed(false);
      if (chatRoutes.has(to)) {
        setPath(to);
        setOpened(null);
        reloadList(transport);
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
            () => {
              if (generation.current === own) setConversationFailed(true);
            },
          )
          .finally(() => {
            if (generation.current === own) setConversationLoading(false);
          });
        reloadList(transport);
        return;
      }
      if (appRoutes.has(before)) {
        setPath(to);
        reloadList(transport);
        return;
      }
      void openOnWeb(serverUrl, token ?? '', to);
    },
    [transport, token, serverUrl, openSettings, reloadList],
  );

  const adapter = useMemo(
    () => new DesktopPlatformAdapter({ navigate, replaceUrl: setPath, pathname: path, baseUrl: serverUrl, token: token ?? '' }),
    [navigate, path, serverUrl, token],
  );

  const onAuthed = useCallback(async (credential: string) => {
    await saveToken(credential);
    setToken(credential);
  }, []);

  const activePath = activePathOf(path);
  const user = account.user ?? defaultUser;
  const shell: AppShell = { activePath, user, onNavigate: navigate, onSignOut: signOut, conversas: conversations };
  const signedIn = !tokenLoading && token !== null && transport !== null && ready && !offline;

  useEffect(() => {
    if (!signedIn || typeof requestAnimationFrame !== 'function') return;
    if (performance.getEntriesByName(signedInMark).length > 0) return;
    requestAnimationFrame(() => {
      if (performance.getEntriesByName(signedInMark).length === 0) performance.mark(signedInMark);
    });
  }, [signedIn]);

  if (tokenLoading) return <LoadingScreen />;
  if (!token || !transport) return <DesktopSignIn onAuthed={onAuthed} />;
  if (!ready) return <LoadingScreen />;
  if (offline) return <OfflineCard serverUrl={serverUrl} onRetry={() => setRetries((n) => n + 1)} />;

  const onCode = activePath === '/code';
  const initialMode: ChatMode = activePath === '/work' ? 'work' : activePath === '/help' ? 'help' : 'chat';

  let page = null;
  if (conversationLoading || conversationFailed) {
    page = conversationLoading ? (
      <PageFrame shell={shell} title="A abrir conversa…">
        <p className="text-muted-foreground" role="status">
          A carregar as mensagens.
        </p>
      </PageFrame>
    ) : (
      <PageFrame shell={shell} title="Não foi possível abrir a conversa">
        <p role="alert">Verifica a ligação e tenta novamente.</p>
        <button type="button" className="vb-settings-secondary" onClick={() => navigate(path)}>
          Tentar novamente
        </button>
      </PageFrame>
    );
  } else if (activePath === '/library') {
    page = (
      <LibraryPage
        serverUrl={serverUrl}
        token={token}
        onUnauthorized={signOutLocal}
        onOpenConversation={(id) => navigate(`/chat/${id}`)}
        shell={shell}
      />
    );
  } else if (activePath === '/profile') {
    page = (
      <ProfilePage serverUrl={serverUrl} token={token} shell={shell} onUnauthorized={signOutLocal} onEdit={() => openSettings('general')} />
    );
  } else if (!onCode) {
    page = (
      <TransportProvider transport={transport}>
        <PlatformProvider adapter={adapter}>
          <ChatScreen
            initialMode={initialMode}
            sugestoesNumaLinha
            renderSidebarHeader={({ collapsed, toggle }) => (
              <SidebarToolbar
                collapsed={collapsed}
                onToggle={toggle}
                active="chat"
                onSelect={(id) => {
                  if (id === 'code') navigate('/code');
                }}
              />
            )}
            renderHeader={(header) => <ToolbarPortal>{header}</ToolbarPortal>}
            user={user}
            models={models}
            conversations={conversations}
            visionEnabled={account.visionEnabled}
            {...(opened ? { initialConversation: opened.conversation, initialMessages: opened.messages } : {})}
            onSignOut={signOut}
            onOpenSettings={(section) => openSettings(resolveSettingsSection(section))}
            onExportDocument={(format, title, markdown) => exportDocument(serverUrl, token, format, title, markdown)}
          />
        </PlatformProvider>
      </TransportProvider>
    );
  }

  return (
    <LocalWorkProvider key={user.email} serverUrl={serverUrl} token={token}>
      {user.email ? (
        <div hidden={!onCode} className="contents">
          <PlatformProvider adapter={adapter}>
            <CodeWorkspaceHost
              key={user.email}
              visible={onCode}
              serverUrl={serverUrl}
              token={token}
              user={user}
              shell={shell}
              onUnauthorized={signOutLocal}
            />
          </PlatformProvider>
        </div>
      ) : null}
      {page}
      {onCode ? null : <ApprovalCard />}
      <SettingsDialog
        open={settingsOpen}
        section={settingsSection}
        onClose={() => setSettingsOpen(false)}
        serverUrl={serverUrl}
        token={token}
        user={user}
        hasPassword={account.hasPassword}
        emailVerified={account.emailVerified}
        onUnauthorized={signOutLocal}
        onOpenWeb={(webPath) => void openOnWeb(serverUrl, token, webPath)}
        onOpenConversation={(id) => navigate(`/chat/${id}`)}
      />
    </LocalWorkProvider>
  );
}
