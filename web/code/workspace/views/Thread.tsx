import { CircleStop, TriangleAlert } from 'lucide-react';
import { memo, useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { MarkdownView } from '../../../render/MarkdownView';
import type { ThreadItem } from '../thread-items';
import { AgentCard, ChangeRow, PlanCard } from './Cards';
import { StepGroup, type Step } from './Steps';

export type ThreadEntry = { kind: 'steps'; steps: Step[]; at: number } | { kind: 'item'; item: ThreadItem; at: number };

// Runs of consecutive tool items become one group of steps; every other item stands alone. Given
// the entries of an earlier thread whose first `kept` entries still hold the same items, only the
// items after those are grouped again, and the kept entries are never changed.
export function groupThread(items: readonly ThreadItem[], earlier: readonly ThreadEntry[] = [], kept = 0): ThreadEntry[] {
  const entries = earlier.slice(0, kept);
  const from = kept < earlier.length ? earlier[kept].at : kept === 0 ? 0 : items.length;
  for (let at = from; at < items.length; at++) {
    const item = items[at];
    const last = entries.at(-1);
    if (item.kind === 'tool') {
      const step: Step = item.ok === undefined ? { label: item.label } : { label: item.label, ok: item.ok };
      if (last?.kind === 'steps' && entries.length > kept) last.steps.push(step);
      else if (last?.kind === 'steps') entries[entries.length - 1] = { ...last, steps: [...last.steps, step] };
      else entries.push({ kind: 'steps', steps: [step], at });
    } else {
      entries.push({ kind: 'item', item, at });
    }
  }
  return entries;
}

// How many entries of `earlier` (grouped from `before`) hold only items that `items` still has
// unchanged: each entry up to the one holding the first changed item, which may grow.
export function keptEntries(before: readonly ThreadItem[], earlier: readonly ThreadEntry[], items: readonly ThreadItem[]): number {
  const shared = Math.min(before.length, items.length);
  let same = 0;
  while (same < shared && before[same] === items[same]) same++;
  let kept = 0;
  while (kept + 1 < earlier.length && earlier[kept + 1].at < same) kept++;
  return kept;
}

// The thread's entries, regrouped only from where the items changed.
function useEntries(items: readonly ThreadItem[]): ThreadEntry[] {
  const last = useRef<{ items: readonly ThreadItem[]; entries: ThreadEntry[] }>({ items: [], entries: [] });
  return useMemo(() => {
    const { items: before, entries: earlier } = last.current;
    const entries = groupThread(items, earlier, keptEntries(before, earlier, items));
    last.current = { items, entries };
    return entries;
  }, [items]);
}

export interface ThreadProps {
  items: readonly ThreadItem[];
  busy: boolean;
  onUndo(id: string): void;
  agentStops: ReadonlyMap<string, () => void>;
  // Told after older entries were added above the ones shown.
  onGrown?: () => void;
}

const firstSlice = 16;
const nextSlice = 16;

// A long saved thread is shown from its end, older entries joining a slice at a time, so that
// opening it never holds the page for long.
function useShownCount(total: number, onGrown?: () => void): number {
  const [shown, setShown] = useState(() => Math.min(total, firstSlice));
  const grown = useRef(onGrown);
  grown.current = onGrown;
  useEffect(() => {
    if (shown >= total) return;
    const timer = setTimeout(() => setShown((count) => Math.min(total, count + nextSlice)), 0);
    return () => clearTimeout(timer);
  }, [shown, total]);
  useLayoutEffect(() => {
    if (shown > firstSlice) grown.current?.();
  }, [shown]);
  return Math.max(shown, Math.min(total, firstSlice));
}

const ItemView = memo(function ItemView({ item, busy, onUndo, stop }: { item: ThreadItem; busy: boolean; onUndo(id: string): void; stop?: () => void }) {
  switch (item.kind) {
    case 'user':
      return <div className="vb-code-user">{item.text}</div>;
    case 'assistant':
      return (
        <div className="vb-code-assistant">
          <MarkdownView text={item.text} />
        </div>
      );
    case 'plan':
      return <PlanCard item={item} />;
    case 'mudanca':
      return <ChangeRow change={item} busy={busy} onUndo={onUndo} />;
    case 'agent':
      return <AgentCard item={item} onStop={stop} />;
    case 'nota':
      return (
        <p className="vb-code-note" role="status">
          <CircleStop size={13} aria-hidden="true" /> {item.text}
        </p>
      );
    case 'error':
      return (
        <p className="vb-code-error" role="alert">
          <TriangleAlert size={13} aria-hidden="true" /> {item.text}
        </p>
      );
    default:
      return null;
  }
});

interface RowOptions {
  busy: boolean;
  onUndo(id: string): void;
  agentStops: ReadonlyMap<string, () => void>;
}

// Entries are drawn in blocks of this many, each drawn again only when one of its entries changed
// and laid out only while in view, so that a step of a long thread costs what it changed, not the
// length of the thread.
const blockLength = 32;

const sameBlock = (a: { entries: readonly ThreadEntry[] } & RowOptions, b: { entries: readonly ThreadEntry[] } & RowOptions) =>
  a.busy === b.busy &&
  a.onUndo === b.onUndo &&
  a.agentStops === b.agentStops &&
  a.entries.length === b.entries.length &&
  a.entries.every((entry, k) => entry === b.entries[k]);

const EntryBlock = memo(function EntryBlock({ entries, busy, onUndo, agentStops }: { entries: readonly ThreadEntry[] } & RowOptions) {
  return (
    <div className="vb-code-thread-block">
      {entries.map((entry) =>
        entry.kind === 'steps' ? (
          <StepGroup key={entry.at} steps={entry.steps} />
        ) : (
          <ItemView key={entry.at} item={entry.item} busy={busy} onUndo={onUndo} stop={entry.item.kind === 'agent' ? agentStops.get(entry.item.agent.id) : undefined} />
        ),
      )}
    </div>
  );
}, sameBlock);

export const Thread = memo(function Thread({ items, busy, onUndo, agentStops, onGrown }: ThreadProps) {
  const entries = useEntries(items);
  const shown = useShownCount(entries.length, onGrown);
  const first = entries.length - shown;
  const blocks: ReactNode[] = [];
  for (let start = Math.floor(first / blockLength) * blockLength; start < entries.length; start += blockLength) {
    blocks.push(
      <EntryBlock key={start} entries={entries.slice(Math.max(first, start), start + blockLength)} busy={busy} onUndo={onUndo} agentStops={agentStops} />,
    );
  }
  return (
    <div className="vb-code-thread" role="log">
      {blocks}
    </div>
  );
});
