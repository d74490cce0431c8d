import type { ConversationSummary } from '../api-types';

export interface RecencyGroup {
  title: string;
  conversas: ConversationSummary[];
}

const dayMs = 86_400_000;
const titles = ['Fixadas', 'Hoje', 'Ontem', 'Últimos 7 dias', 'Mais antigas'] as const;

// The rail's groups of recent conversations, in order, without the empty ones and the archived.
export function groupByRecency(list: readonly ConversationSummary[], now: number | Date): RecencyGroup[] {
  const today = new Date(now);
  today.setHours(0, 0, 0, 0);
  const midnight = today.getTime();
  const groups = titles.map((title) => ({ title, conversas: [] as ConversationSummary[] }));
  for (const conversa of list) {
    if (conversa.archived) continue;
    let at: number;
    if (conversa.pinned) at = 0;
    else {
      const t = conversa.lastMessageAt ? Date.parse(conversa.lastMessageAt) : NaN;
      if (Number.isNaN(t)) at = 4;
      else if (t >= midnight) at = 1;
      else if (t >= midnight - dayMs) at = 2;
      else if (t >= midnight - 6 * dayMs) at = 3;
      else at = 4;
    }
    groups[at].conversas.push(conversa);
  }
  return groups.filter((group) => group.conversas.length > 0);
}
