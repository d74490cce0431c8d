import { useCallback, useEffect, useState } from 'react';
import type { ConversationSummary, ModelRecord } from '../api-types';
import { bearerRequest } from '../bearer-request';
import type { AppUser } from '../frame/shell';
import type { Session } from './use-session';

export interface Account {
  user: AppUser | null;
  visionEnabled: boolean;
  hasPassword: boolean;
  emailVerified: boolean;
}

const noAccount: Account = { user: null, visionEnabled: false, hasPassword: false, emailVerified: false };

// What the signed-in frame starts from: the account, then the models, then the conversations.
// Any failure but a 401 shows the offline card, whose retry loads everything again.
export function useAccount(serverUrl: string, { token, transport, signOutLocal }: Session) {
  const [ready, setReady] = useState(false);
  const [offline, setOffline] = useState(false);
  const [retries, setRetries] = useState(0);
  const [account, setAccount] = useState<Account>(noAccount);
  const [models, setModels] = useState<ModelRecord[]>([]);
  const [conversations, setConversations] = useState<ConversationSummary[]>([]);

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

  // At sign-out: no user until the next account is loaded.
  const forget = useCallback(() => {
    setAccount((was) => ({ ...was, user: null, emailVerified: false }));
    setReady(false);
  }, []);

  const reloadConversations = useCallback(() => {
    transport?.conversations.list().then(setConversations, () => {});
  }, [transport]);

  return {
    ready,
    offline,
    retry: () => setRetries((n) => n + 1),
    account,
    models,
    conversations,
    reloadConversations,
    forget,
  };
}
