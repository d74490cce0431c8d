// The records of the blocks that only show information: stats, list, timeline, steps, tabs,
// groups, Venn diagrams, callouts and comparisons.
import { limits } from './limits';
import {
  colourNames,
  type CalloutRecord,
  type CompareOption,
  type CompareRecord,
  type GroupsRecord,
  type ListRecord,
  type StatsRecord,
  type StepsRecord,
  type TabRecord,
  type TabsRecord,
  type TimelineRecord,
  type VennHighlight,
  type VennRecord,
} from './records';
import { firstText, flag, isObject, item, labelled, list, num, oneOf, text, texts, withDefined, type Json } from './values';

// A progress above 1 is a percentage.
function progress(value: unknown): number | undefined {
  let read = num(value);
  if (read === undefined) return undefined;
  if (read > 1) read /= 100;
  return Math.min(1, Math.max(0, read));
}

export function statsRecord(block: Json): StatsRecord | undefined {
  const items = list(block.items, limits.itens, (entry) => {
    if (!isObject(entry)) return undefined;
    const label = text(entry.label);
    const value = text(entry.value);
    if (label === undefined || value === undefined) return undefined;
    return withDefined({
      label,
      value,
      note: text(entry.note),
      progress: progress(entry.progress),
      tone: oneOf(entry.tone, ['good', 'warn', 'bad'] as const),
    });
  });
  if (items.length === 0) return undefined;
  return withDefined({ type: 'stats', title: text(block.title), items, note: text(block.note, 800) });
}

export function listRecord(block: Json): ListRecord | undefined {
  const items = list(block.items, limits.itens, item);
  return items.length === 0 ? undefined : withDefined({ type: 'list', title: text(block.title), items });
}

export function timelineRecord(block: Json): TimelineRecord | undefined {
  const items = list(block.items, limits.itens, (entry) => {
    if (!isObject(entry)) return undefined;
    const title = text(entry.title);
    if (title === undefined) return undefined;
    return withDefined({
      title,
      label: text(entry.label, 40),
      text: text(entry.text, 800),
      status: oneOf(entry.status, ['done', 'current', 'next'] as const),
    });
  });
  return items.length === 0 ? undefined : withDefined({ type: 'timeline', title: text(block.title), items });
}

export function stepsRecord(block: Json): StepsRecord | undefined {
  const steps = list(block.steps, limits.itens, (entry) => {
    if (typeof entry === 'string') {
      const title = text(entry);
      return title === undefined ? undefined : { title, text: '' };
    }
    if (!isObject(entry)) return undefined;
    const title = text(entry.title);
    return title === undefined ? undefined : { title, text: text(entry.text, 1500) ?? '' };
  });
  return steps.length < 2 ? undefined : withDefined({ type: 'steps', title: text(block.title), steps });
}

export function tabsRecord(block: Json): TabsRecord | undefined {
  const tabs = list(block.tabs, limits.separadores, (entry): TabRecord | undefined => {
    if (!isObject(entry)) return undefined;
    const label = text(entry.label, 40);
    const items = list(entry.items, limits.itens, item);
    const body = text(entry.text, 4000);
    if (label === undefined || (items.length === 0 && body === undefined)) return undefined;
    return withDefined({ label, sublabel: text(entry.sublabel, 24), group: text(entry.group, 40), items, text: body });
  });
  if (tabs.length === 0) return undefined;
  return { type: 'tabs', tabs, style: oneOf(block.style, ['pills', 'days'] as const) ?? 'pills', copy: flag(block.copy) };
}

export function groupsRecord(block: Json): GroupsRecord | undefined {
  const groups = labelled(block.groups, limits.itens, ['label'], 60).map(({ entry, label, position }) => ({
    label,
    color: oneOf(entry.color, colourNames) ?? colourNames[(position - 1) % colourNames.length],
    items: texts(entry.items, limits.itensDoGrupo, 40),
  }));
  if (groups.length === 0) return undefined;
  return withDefined({ type: 'groups', groups, caption: text(block.caption, 600) });
}

const highlights: readonly VennHighlight[] = ['intersection', 'union', 'only-a', 'only-b', 'a', 'b', 'none'];

// A field that should be a list but is not stands for one entry: the block itself.
export const entriesOf = (block: Json, field: unknown): unknown[] => (Array.isArray(field) ? field : [block]);

export function vennRecord(block: Json): VennRecord | undefined {
  const sets = Array.isArray(block.sets) ? block.sets : [];
  const diagrams = list(entriesOf(block, block.diagrams), limits.diagramas, (entry) =>
    isObject(entry)
      ? withDefined({
          highlight: oneOf(entry.highlight, highlights) ?? 'none',
          label: text(entry.label, 80),
          caption: text(entry.caption, 200),
        })
      : undefined,
  );
  if (diagrams.length === 0) return undefined;
  return { type: 'venn', sets: [text(sets[0], 24) ?? 'A', text(sets[1], 24) ?? 'B'], diagrams };
}

export function calloutRecord(block: Json): CalloutRecord | undefined {
  const body = text(block.text, 1500);
  if (body === undefined) return undefined;
  return withDefined({
    type: 'callout',
    title: text(block.title),
    text: body,
    tone: oneOf(block.tone, ['info', 'tip', 'warning', 'success'] as const) ?? 'info',
  });
}

export function compareRecord(block: Json): CompareRecord | undefined {
  let recommendedTaken = false;
  const options = list(block.options, limits.comparar, (entry): CompareOption | undefined => {
    if (!isObject(entry)) return undefined;
    const name = firstText(entry, ['name', 'title', 'label'], 80);
    if (name === undefined) return undefined;
    // Only the first option that claims it is the recommended one.
    const recommended = flag(entry.recommended) && !recommendedTaken;
    if (recommended) recommendedTaken = true;
    return withDefined({
      name,
      badge: text(entry.badge, 40),
      price: text(entry.price, 40),
      summary: text(entry.summary, 400),
      pros: texts(entry.pros, limits.prosContras, 200),
      cons: texts(entry.cons, limits.prosContras, 200),
      recommended,
    });
  });
  if (options.length < 2) return undefined;
  return withDefined({ type: 'compare', title: text(block.title), options, note: text(block.note, 800) });
}
