import { useEffect, useRef, useState, type Dispatch, type RefObject, type SetStateAction } from 'react';
import type { ApiTransport } from '../../app/api-transport';
import type { ConversationGroup, ConversationSummary } from '../../app/api-types';
import { toast, withRollback } from '../../app/ui/toast';

// The conversation groups, each change shown at once and undone with a notice when refused. A
// deleted group's conversations leave it in the list too.
export function useConversationGroups(
  transport: ApiTransport,
  listRef: RefObject<readonly ConversationSummary[]>,
  setList: Dispatch<SetStateAction<readonly ConversationSummary[]>>,
) {
  const [groups, setGroups] = useState<readonly ConversationGroup[]>([]);
  const groupsRef = useRef(groups);
  groupsRef.current = groups;
  const [editingGroup, setEditingGroup] = useState<ConversationGroup | null>(null);

  useEffect(() => {
    let live = true;
    transport.conversations.listGroups().then(
      (loaded) => live && setGroups(loaded),
      () => live && setGroups([]),
    );
    return () => {
      live = false;
    };
  }, [transport]);

  const handlers = {
    onCreateGroup: async (name: string) => {
      try {
        const group = await transport.conversations.createGroup(name);
        setGroups((was) => [...was, group]);
      } catch (error) {
        toast.error('Não foi possível criar o grupo.');
        console.error('[grupos] createGroup falhou:', error);
      }
    },
    onRenameGroup: (id: string, name: string) => {
      const before = groupsRef.current;
      setGroups((was) => was.map((group) => (group.id === id ? { ...group, name } : group)));
      void withRollback(
        () => setGroups(before),
        () => transport.conversations.updateGroup(id, { name }),
        'Não foi possível mudar o nome do grupo.',
      );
    },
    onDeleteGroup: (id: string) => {
      const before = groupsRef.current;
      const members = listRef.current.filter((conversation) => conversation.groupId === id).map((c) => c.id);
      setGroups((was) => was.filter((group) => group.id !== id));
      setList((was) => was.map((c) => (c.groupId === id ? { ...c, groupId: null } : c)));
      void withRollback(
        () => {
          setGroups(before);
          setList((was) => was.map((c) => (members.includes(c.id) && c.groupId === null ? { ...c, groupId: id } : c)));
        },
        () => transport.conversations.removeGroup(id),
        'Não foi possível apagar o grupo.',
      );
    },
    onEditGroupMemory: (group: ConversationGroup) => setEditingGroup(group),
  };

  const saveGroupMemory = (memory: string) => {
    const group = editingGroup;
    if (!group) return;
    const before = groupsRef.current;
    setGroups((was) => was.map((g) => (g.id === group.id ? { ...g, memory } : g)));
    setEditingGroup(null);
    void withRollback(
      () => setGroups(before),
      () => transport.conversations.updateGroup(group.id, { memory }),
      'Não foi possível guardar a memória do grupo.',
    );
  };

  return { groups, editingGroup, closeGroupMemory: () => setEditingGroup(null), saveGroupMemory, handlers };
}
