import type { ConversationGroup, ConversationSummary } from '../../app/api-types';

export interface SidebarSection {
  title: string;
  items: ConversationSummary[];
}

export interface SidebarLayout {
  pinned: ConversationSummary[];
  sections: SidebarSection[];
  byGroup: Map<string, ConversationSummary[]>;
}

const dayMs = 86_400_000;

// Grouped conversations show only under their group; the rest are pinned first, then dated by the
// day of `now` (a single "Recentes" section until `now` is known). Order within a section is kept.
export function sidebarLayout(
  conversations: readonly ConversationSummary[],
  groups: readonly ConversationGroup[],
  now: number | null,
): SidebarLayout {
  const byGroup = new Map<string, ConversationSummary[]>(groups.map((group) => [group.id, []]));
  const pinned: ConversationSummary[] = [];
  const loose: ConversationSummary[] = [];
  for (const conversation of conversations) {
    const group = conversation.groupId ? byGroup.get(conversation.groupId) : undefined;
    if (group) group.push(conversation);
    else if (conversation.pinned) pinned.push(conversation);
    else loose.push(conversation);
  }
  if (now === null) return { pinned, sections: loose.length ? [{ title: 'Recentes', items: loose }] : [], byGroup };

  const midnight = new Date(now);
  midnight.setHours(0, 0, 0, 0);
  const today = midnight.getTime();
  const bounds: [string, number][] = [
    ['Hoje', today],
    ['Ontem', today - dayMs],
    ['Últimos 7 dias', today - 7 * dayMs],
  ];
  const sections: SidebarSection[] = [...bounds.map(([title]) => ({ title, items: [] })), { title: 'Mais antigas', items: [] }];
  for (const conversation of loose) {
    const at = conversation.lastMessageAt ? Date.parse(conversation.lastMessageAt) : 0;
    const index = bounds.findIndex(([, start]) => at >= start);
    sections[index === -1 ? bounds.length : index].items.push(conversation);
  }
  return { pinned, sections: sections.filter((section) => section.items.length > 0), byGroup };
}

// The layout drawn with at most `limit` rows of pinned and dated conversations (in that order),
// and each group with at most `limit`; `hidden` counts the pinned and dated ones left out.
export function drawnLayout(layout: SidebarLayout, limit: number): { layout: SidebarLayout; hidden: number } {
  let left = limit;
  let hidden = 0;
  const take = (items: ConversationSummary[]) => {
    const kept = items.slice(0, Math.max(0, left));
    left -= kept.length;
    hidden += items.length - kept.length;
    return kept;
  };
  const pinned = take(layout.pinned);
  const sections = layout.sections.map((section) => ({ ...section, items: take(section.items) })).filter((section) => section.items.length > 0);
  const byGroup = new Map([...layout.byGroup].map(([id, members]) => [id, members.length > limit ? members.slice(0, limit) : members]));
  return hidden === 0 && [...layout.byGroup.values()].every((members) => members.length <= limit)
    ? { layout, hidden: 0 }
    : { layout: { pinned, sections, byGroup }, hidden };
}
