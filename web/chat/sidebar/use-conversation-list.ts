import { useCallback, useEffect, useMemo, useRef, useState, type Dispatch, type SetStateAction } from 'react';
import type { ApiTransport } from '../../app/api-transport';
import type { ConversationSummary } from '../../app/api-types';
import { displayTitle, isDefaultTitle } from '../../app/conversation-title';
import { foldText } from '../../app/ui/text';
import { LocalChanges } from './local-changes';
import { useConversationChanges } from './use-conversation-changes';
import { useConversationGroups } from './use-conversation-groups';

const pageSize = 60;

// Conversations whose title matches the typed text, ignoring case and accents.
export function filterConversations(list: readonly ConversationSummary[], search: string): readonly ConversationSummary[] {
  const wanted = foldText(search.trim());
  if (!wanted) return list;
  return list.filter((conversation) => foldText(displayTitle(conversation.title)).includes(wanted));
}

// A fresh first page, with the conversations the page does not hold kept after it, and titles
// that arrived on the stream kept where the service still has its placeholder.
export function mergeFirstPage(
  page: readonly ConversationSummary[],
  current: readonly ConversationSummary[],
  streamTitles: ReadonlyMap<string, string>,
): { list: ConversationSummary[]; beyondPage: boolean } {
  const inPage = new Set(page.map((conversation) => conversation.id));
  const rest = current.filter((conversation) => !inPage.has(conversation.id));
  const list = [...page, ...rest].map((conversation) => {
    const streamed = streamTitles.get(conversation.id);
    return streamed && isDefaultTitle(conversation.title) ? { ...conversation, title: streamed } : conversation;
  });
  return { list, beyondPage: rest.length > 0 };
}

function without(list: readonly ConversationSummary[], ids: ReadonlySet<string>): readonly ConversationSummary[] {
  return ids.size === 0 ? list : list.filter((conversation) => !ids.has(conversation.id));
}

// A conversation the list learns of from its reply's stream, before any list holds it.
function newSummary(id: string, title: string): ConversationSummary {
  return { id, title, pinned: false, groupId: null, lastMessageAt: new Date().toISOString() };
}

// The open conversation's summary stays known while the list shows other ones (the archived
// view), so the header still names it; the setter changes the one remembered.
function useOpenSummary(list: readonly ConversationSummary[], currentId: string | null) {
  const inList = currentId ? list.find((conversation) => conversation.id === currentId) : undefined;
  const [lastOpen, setLastOpen] = useState(inList);
  if (inList && inList !== lastOpen) setLastOpen(inList);
  const openSummary = inList ?? (lastOpen && lastOpen.id === currentId ? lastOpen : undefined);
  return [openSummary, setLastOpen] as const;
}

// The pages after the first: "Carregar mais" appends the conversations the list does not hold
// (nor deleted ones), one load at a time.
function useListPaging(
  transport: ApiTransport,
  setList: Dispatch<SetStateAction<readonly ConversationSummary[]>>,
  deleted: ReadonlySet<string>,
) {
  const [cursor, setCursor] = useState<string | null>(null);
  const [loadingMore, setLoadingMore] = useState(false);
  const loadingRef = useRef(false);
  const onLoadMore = async () => {
    if (!cursor || loadingRef.current) return;
    loadingRef.current = true;
    setLoadingMore(true);
    try {
      const page = await transport.conversations.listPage({ cursor, limit: pageSize });
      setList((was) => {
        const known = new Set([...was.map((conversation) => conversation.id), ...deleted]);
        return [...was, ...page.items.filter((conversation) => !known.has(conversation.id))];
      });
      setCursor(page.nextCursor);
    } catch {
      // nothing more this time
    } finally {
      loadingRef.current = false;
      setLoadingMore(false);
    }
  };
  return { cursor, setCursor, loadingMore, onLoadMore };
}

export interface ConversationListOptions {
  transport: ApiTransport;
  conversations: readonly ConversationSummary[];
  currentId: string | null;
  // The open conversation was deleted or archived: the screen starts a new one.
  onCurrentGone(): void;
}

// The chat screen's working copy of the conversation list, with its groups. Every change shows at once
// and is undone, with a notice, when the service refuses it.
export function useConversationList({ transport, conversations, currentId, onCurrentGone }: ConversationListOptions) {
  const [list, setList] = useState<readonly ConversationSummary[]>(conversations);
  const listRef = useRef(list);
  listRef.current = list;
  const [search, setSearch] = useState('');
  const [searchOpen, setSearchOpen] = useState(false);
  const [showArchived, setShowArchived] = useState(false);
  const archivedRef = useRef(showArchived);
  archivedRef.current = showArchived;
  const archivedRequest = useRef(0);
  const streamTitles = useRef(new Map<string, string>());
  const [animatedTitle, setAnimatedTitle] = useState<string | null>(null);
  const currentRef = useRef(currentId);
  currentRef.current = currentId;
  const goneRef = useRef(onCurrentGone);
  goneRef.current = onCurrentGone;
  // Conversations deleted here: a list asked for before the delete was answered may still hold
  // one, and it never shows again.
  const deleted = useRef(new Set<string>());
  const changes = useRef(new LocalChanges()).current;
  const paging = useListPaging(transport, setList, deleted.current);

  // The root reloads the list on every navigation; its copy replaces ours, except in the archived
  // view, which leaving reloads anyway.
  useEffect(() => {
    if (!archivedRef.current) setList(changes.overlay(without(conversations, deleted.current)));
  }, [conversations]);

  const [openSummary, setLastOpen] = useOpenSummary(list, currentId);

  const groups = useConversationGroups(transport, listRef, setList);

  const changeHandlers = useConversationChanges({
    transport,
    listRef,
    setList,
    openSummary,
    setOpenSummary: setLastOpen,
    changes,
    deleted: deleted.current,
    // The open conversation was archived or deleted: the screen starts a new one.
    onLeft: (id) => {
      if (id === currentRef.current) goneRef.current();
    },
  });

  const refresh = useCallback(async () => {
    if (archivedRef.current) return;
    try {
      const askedAs = changes.ask();
      const page = await transport.conversations.listPage({ limit: pageSize });
      if (archivedRef.current) return;
      const items = changes.overlay(without(page.items, deleted.current), askedAs);
      const merged = mergeFirstPage(items, listRef.current, streamTitles.current);
      setList(merged.list);
      if (!merged.beyondPage) paging.setCursor(page.nextCursor);
    } catch {
      // the list stays as it was
    }
  }, [transport]);

  // A title from the reply's stream shows at once. A new conversation is not in any list yet: it
  // joins this one with its title (unless it stays out of the lists, `listed` false), and the
  // header names it either way.
  const onTitulo = useCallback((id: string, title: string, listed = true) => {
    streamTitles.current.set(id, title);
    setAnimatedTitle(id);
    setLastOpen((was) => (was?.id === id ? { ...was, title } : id === currentRef.current ? newSummary(id, title) : was));
    setList((was) => {
      if (was.some((conversation) => conversation.id === id)) {
        return was.map((conversation) => (conversation.id === id ? { ...conversation, title } : conversation));
      }
      return listed && !archivedRef.current ? [newSummary(id, title), ...was] : was;
    });
  }, []);

  const shown = useMemo(() => filterConversations(list, search), [list, search]);

  const handlers = {
    onLoadMore: paging.onLoadMore,
    onSearch: setSearch,
    onToggleSearch: () => {
      if (searchOpen) setSearch('');
      setSearchOpen(!searchOpen);
    },
    onToggleArchived: async () => {
      const on = !archivedRef.current;
      setShowArchived(on);
      const request = ++archivedRequest.current;
      try {
        const loaded = await transport.conversations.list(on ? { archived: true } : {});
        if (request === archivedRequest.current) setList(changes.overlay(without(loaded, deleted.current)));
      } catch {
        // the list stays as it was
      }
    },
    ...changeHandlers,
    ...groups.handlers,
  };

  return {
    list,
    shown,
    openSummary,
    groups: groups.groups,
    search,
    searchOpen,
    showArchived,
    animatedTitle,
    hasMore: !!paging.cursor && !search.trim() && !showArchived,
    loadingMore: paging.loadingMore,
    editingGroup: groups.editingGroup,
    closeGroupMemory: groups.closeGroupMemory,
    saveGroupMemory: groups.saveGroupMemory,
    refresh,
    onTitulo,
    handlers,
  };
}

export type ConversationList = ReturnType<typeof useConversationList>;
