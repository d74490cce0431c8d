import { useEffect, useRef } from 'react';
import { useChatStore } from '../../chat/chat-store';
import { ChatScreen, type ChatMode } from '../../chat/screen/ChatScreen';
import { tellDamagedProjectFolders } from '../../code/tools/projects';
import { CodeWorkspaceHost } from '../../code/workspace/CodeWorkspaceHost';
import { ApprovalCard } from '../../work/local/ApprovalCard';
import { LocalWorkPanel } from '../../work/local/LocalWorkPanel';
import { LocalWorkProvider } from '../../work/local/LocalWorkProvider';
import { resolveSettingsSection } from '../account/settings-model';
import { interceptOutsideLinks, openOnWeb } from '../desktop/open-url';
import { serverConfig } from '../desktop/server-config';
import { ToolbarPortal } from '../frame/chrome-slots';
import { defaultUser, type AppShell } from '../frame/shell';
import { SidebarToolbar } from '../frame/SidebarToolbar';
import { LibraryPage } from '../pages/LibraryPage';
import { ProfilePage } from '../pages/ProfilePage';
import { PlatformProvider, TransportProvider } from '../providers';
import { SettingsDialog } from '../settings/SettingsDialog';
import { DesktopSignIn } from '../signin/DesktopSignIn';
import { ConversationFrame } from './ConversationFrame';
import { exportDocument } from './export-document';
import { useKeptPlace } from './kept-place';
import { LoadingScreen } from './LoadingScreen';
import { OfflineCard } from './OfflineCard';
import { useAccount } from './use-account';
import { useAppRouter } from './use-app-router';
import { useSession } from './use-session';
import { settingsHostedParts } from './settings-hosted';
import { useSettingsDialog } from './use-settings-dialog';

// Set once the signed-in frame first shows, for start-up measurements.
export const signedInMark = 'vebo:frame-signed-in';

function useSignedInMark(signedIn: boolean): void {
  useEffect(() => {
    if (!signedIn || typeof requestAnimationFrame !== 'function') return;
    if (performance.getEntriesByName(signedInMark).length > 0) return;
    requestAnimationFrame(() => {
      if (performance.getEntriesByName(signedInMark).length === 0) performance.mark(signedInMark);
    });
  }, [signedIn]);
}

// The front end's root: the credential, the account, the application path and its pages.
export function AppRoot() {
  const serverUrl = serverConfig.serverUrl;
  // Signing out clears the path and the account, which the hooks below hold.
  const onSignedOut = useRef(() => {});
  const session = useSession(serverUrl, () => onSignedOut.current());
  const { token, transport, signOutLocal } = session;
  const account = useAccount(serverUrl, session);
  const settings = useSettingsDialog(token !== null);
  const router = useAppRouter({
    serverUrl,
    session,
    openSettings: settings.openAt,
    reloadConversations: account.reloadConversations,
  });
  onSignedOut.current = () => {
    router.reset();
    account.forget();
  };
  const { activePath, navigate } = router;

  useEffect(() => interceptOutsideLinks(), []);
  // The approved folders belong to the computer's user, so this is said signed in or not.
  useEffect(() => void tellDamagedProjectFolders(), []);

  const user = account.account.user ?? defaultUser;
  const shell: AppShell = {
    activePath,
    user,
    onNavigate: navigate,
    onSignOut: session.signOut,
    conversas: account.conversations,
  };
  const signedIn = !session.tokenLoading && token !== null && transport !== null && account.ready && !account.offline;
  useSignedInMark(signedIn);
  // Read only on the new chat's path, so that switching conversations does not draw this again.
  const newChatConversation = useChatStore((s) => (router.path === '/chat' ? s.conversationId : null));
  useKeptPlace({
    ready: signedIn,
    user: user.email,
    path: router.path,
    conversation: newChatConversation,
    settings: settings.open ? settings.section : null,
    navigate,
    openSettings: settings.openAt,
  });

  if (session.tokenLoading) return <LoadingScreen line={session.keyringWait} />;
  if (!token || !transport) return <DesktopSignIn onAuthed={session.onAuthed} notice={session.tokenReadError} />;
  if (!account.ready) return <LoadingScreen />;
  if (account.offline) return <OfflineCard serverUrl={serverUrl} failure={account.failure} onRetry={account.retry} />;

  const onCode = activePath === '/code';
  const initialMode: ChatMode = activePath === '/work' ? 'work' : activePath === '/help' ? 'help' : 'chat';
  const { opened } = router;

  let page = null;
  if (router.conversationLoading || router.conversationFailure) {
    page = (
      <ConversationFrame
        shell={shell}
        failure={router.conversationLoading ? null : router.conversationFailure}
        onRetry={() => navigate(router.path)}
      />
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
      <ProfilePage serverUrl={serverUrl} token={token} shell={shell} onUnauthorized={signOutLocal} onEdit={() => settings.openAt('general')} />
    );
  } else if (!onCode) {
    page = (
      <TransportProvider transport={transport}>
        <PlatformProvider adapter={router.adapter}>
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
            models={account.models}
            conversations={account.conversations}
            visionEnabled={account.account.visionEnabled}
            {...(opened ? { initialConversation: opened.conversation, initialMessages: opened.messages } : {})}
            onSignOut={session.signOut}
            onOpenSettings={(section) => settings.openAt(resolveSettingsSection(section))}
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
          <PlatformProvider adapter={router.adapter}>
            <CodeWorkspaceHost
              key={user.email}
              visible={onCode}
              serverUrl={serverUrl}
              token={token}
              user={user}
              shell={shell}
              onUnauthorized={signOutLocal}
              renderLocalWork={(close) => <LocalWorkPanel shell={shell} embedded onClose={close} />}
            />
          </PlatformProvider>
        </div>
      ) : null}
      {page}
      {onCode ? null : <ApprovalCard />}
      <SettingsDialog
        open={settings.open}
        section={settings.section}
        onClose={settings.close}
        serverUrl={serverUrl}
        token={token}
        user={user}
        hasPassword={account.account.hasPassword}
        emailVerified={account.account.emailVerified}
        onUnauthorized={signOutLocal}
        onOpenWeb={(webPath) => {
          // The activity page is the application's own: it opens here, not on the web site.
          if (webPath === '/profile') {
            settings.close();
            navigate(webPath);
          } else {
            void openOnWeb(serverUrl, token, webPath);
          }
        }}
        onOpenConversation={(id) => navigate(`/chat/${id}`)}
        hosted={settingsHostedParts}
      />
    </LocalWorkProvider>
  );
}
