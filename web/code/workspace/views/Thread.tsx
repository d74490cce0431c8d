import { CircleStop, TriangleAlert } from 'lucide-react';
import { memo, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { MarkdownView } from '../../../render/MarkdownView';
import type { ThreadItem } from '../thread-items';
import { AgentCard, ChangeRow, PlanCard } from './Cards';
import { StepGroup, type Step } from './Steps';

export type ThreadEntry = { kind: 'steps'; steps: Step[]; at: number } | { kind: 'item'; item: ThreadItem; at: number };

// Runs of consecutive tool items become one group of steps; every other item stands alone.
export function groupThread(items: readonly ThreadItem[]): ThreadEntry[] {
  const entries: ThreadEntry[] = [];
  items.forEach((item, at) => {
    const last = entries.at(-1);
    if (item.kind === 'tool') {
      const step: Step = item.ok === undefined ? { label: item.label } : { label: item.label, ok: item.ok };
      if (last?.kind === 'steps') last.steps.push(step);
      else entries.push({ kind: 'steps', steps: [step], at });
    } else {
      entries.push({ kind: 'item', item, at });
    }
  });
  return entries;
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

export const Thread = memo(function Thread({ items, busy, onUndo, agentStops, onGrown }: ThreadProps) {
  // Grouped once per thread, so that a growing slice renders only the entries it adds.
  const entries = useMemo(() => groupThread(items), [items]);
  const shown = useShownCount(entries.length, onGrown);
  return (
    <div className="vb-code-thread" role="log">
      {entries.slice(entries.length - shown).map((entry) =>
        entry.kind === 'steps' ? (
          <StepGroup key={entry.at} steps={entry.steps} />
        ) : (
          <ItemView
            key={entry.at}
            item={entry.item}
            busy={busy}
            onUndo={onUndo}
            stop={entry.item.kind === 'agent' ? agentStops.get(entry.item.agent.id) : undefined}
          />
        ),
      )}
    </div>
  );
});
