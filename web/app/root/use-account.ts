import { useCallback, useState } from 'react';
import { AnswerTooLarge } from '../answer-bounds';
import type { ConversationSummary, ModelRecord } from '../api-types';
import { bearerRequest } from '../bearer-request';
import { toServerError } from '../server-error';
import type { AppUser } from '../frame/shell';
import { toast } from '../ui/toast';
import { useLoad } from '../ui/use-load';
import type { Session } from './use-session';

export interface Account {
  user: AppUser | null;
  visionEnabled: boolean;
  hasPassword: boolean;
  emailVerified: boolean;
}

const noAccount: Account = { user: null, visionEnabled: false, hasPassword: false, emailVerified: false };

// What the signed-in frame starts from: the account, then the models, then the conversations.
// Any failure but a 401 shows the offline card, which tells a request that got no answer from
// one the service answered with an error; its retry loads everything again.
export function useAccount(serverUrl: string, { token, transport, signOutLocal }: Session) {
  const [ready, setReady] = useState(false);
  const [account, setAccount] = useState<Account>(noAccount);
  const [models, setModels] = useState<ModelRecord[]>([]);
  const [conversations, setConversations] = useState<ConversationSummary[]>([]);

  const run = useCallback(
    async (signal: AbortSignal) => {
      if (!token || !transport) return;
      setReady(false);
      const response = await bearerRequest(`${serverUrl}/api/me`, { token });
      if (response.status === 401) {
        if (!signal.aborted) signOutLocal();
        return;
      }
      if (!response.ok) throw await toServerError(response);
      const me = (await response.json()) as Record<string, unknown>;
      if (signal.aborted) return;
      setAccount({
        user: (me.user as AppUser | undefined) ?? null,
        visionEnabled: Boolean(me.visionEnabled),
        hasPassword: Boolean(me.hasPassword),
        emailVerified: Boolean(me.emailVerified),
      });
      const loadedModels = await transport.models();
      // A list past its bound leaves the sidebar empty, not the whole app offline.
      const loadedList = await transport.conversations.list().catch((error: unknown) => {
        if (!(error instanceof AnswerTooLarge)) throw error;
        toast.error(error.message);
        return [];
      });
      if (signal.aborted) return;
      setModels(loadedModels);
      setConversations(loadedList);
      setReady(true);
    },
    [serverUrl, token, transport, signOutLocal],
  );
  const load = useLoad(run, { enabled: Boolean(token && transport) });

  // At sign-out: no user until the next account is loaded.
  const forget = useCallback(() => {
    setAccount((was) => ({ ...was, user: null, emailVerified: false }));
    setReady(false);
  }, []);

  const reloadConversations = useCallback(() => {
    transport?.conversations.list().then(setConversations, () => {});
  }, [transport]);

  return {
    // A failed load is settled too: the offline card shows in place of the frame.
    ready: ready || load.failed,
    offline: load.failed,
    failure: load.error,
    retry: load.retry,
    account,
    models,
    conversations,
    reloadConversations,
    forget,
  };
}
