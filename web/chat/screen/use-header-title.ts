import { useEffect } from 'react';
import type { ConversationSummary } from '../../app/api-types';
import { displayTitle } from '../../app/conversation-title';
import type { ConversationList } from '../sidebar/use-conversation-list';

// The header's title and group for the open conversation, whatever the sidebar shows, and the
// window's title after it.
export function useHeaderTitle(list: ConversationList, currentId: string | null, initialConversation?: ConversationSummary) {
  const entry = list.openSummary;
  const rawTitle = entry?.title ?? (initialConversation?.id === currentId ? initialConversation?.title : undefined);
  const title = currentId ? displayTitle(rawTitle) : null;
  const group = entry?.groupId ? list.groups.find((g) => g.id === entry.groupId) : undefined;

  useEffect(() => {
    document.title = title ? `${title} — VeboChat` : 'VeboChat';
  }, [title]);
  useEffect(() => () => void (document.title = 'VeboChat'), []);

  return { title, groupName: group?.name ?? null };
}
