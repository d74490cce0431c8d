import { ChevronLeft, ChevronRight } from 'lucide-react';
import type { ChatMessage } from '../../app/message-types';

type BranchFields = Pick<ChatMessage, 'siblingCount' | 'siblingIndex' | 'siblingIds'>;

// The arrows between the alternative versions of a message.
export function BranchNav({ message, onSwitch }: { message: BranchFields; onSwitch(id: string): void }) {
  const count = message.siblingCount ?? 1;
  const index = message.siblingIndex ?? 0;
  const ids = message.siblingIds;
  if (count <= 1 || !ids) return null;
  const go = (target: number) => {
    const id = ids[target];
    if (id !== undefined) onSwitch(id);
  };
  return (
    <div className="vb-branchnav">
      <button
        type="button"
        className="vb-branchnav-btn"
        aria-label="Ramo anterior"
        disabled={index <= 0}
        onClick={() => index > 0 && go(index - 1)}
      >
        <ChevronLeft size={14} aria-hidden />
      </button>
      <span className="vb-branchnav-count">
        {index + 1}/{count}
      </span>
      <button
        type="button"
        className="vb-branchnav-btn"
        aria-label="Ramo seguinte"
        disabled={index >= count - 1}
        onClick={() => index < count - 1 && go(index + 1)}
      >
        <ChevronRight size={14} aria-hidden />
      </button>
    </div>
  );
}
